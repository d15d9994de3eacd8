#include "screens/backup/production_readiness_screen.h"

#include "core/format/bidi.h"

#include "state/app_state.h"
#include "core/app_version.h"
#include "core/i18n/zelto_i18n.h"
#include "core/json_text.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "services/database/database_service.h"
#include "services/globalization/globalization_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"

#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kGold{0xD8, 0xA3, 0x3E};
const QColor kGreen{0x35, 0xC9, 0x78};
const QColor kOrange{0xF3, 0x9B, 0x32};
const QColor kRed{0xFF, 0x62, 0x6B};

namespace glyph {
constexpr char16_t rocket = 0xeb9b;
constexpr char16_t checklist = 0xe6b1;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t copy = 0xe14d;
constexpr char16_t error = 0xe000;
constexpr char16_t verified = 0xef76;
constexpr char16_t warning = 0xe002;
constexpr char16_t gppBad = 0xf012;
constexpr char16_t cloudSync = 0xeb5a;
constexpr char16_t translate = 0xe8e2;
constexpr char16_t globe = 0xe80b;
constexpr char16_t bell = 0xe7f7;
} // namespace glyph

struct Words
{
    const char16_t *ku;
    const char16_t *ar;
    const char16_t *fa;
    const char16_t *en;
    const char16_t *tr = u"";
};

// A status colour dark enough to read on its own tint in the light theme.
QColor readable(const QColor &color)
{
    return isLightTheme ? color.darker(185) : color;
}

QString pick(const Words &w, const QString &language)
{
    return ZeltoI18n::pick(QString::fromUtf16(w.ku), QString::fromUtf16(w.ar), QString::fromUtf16(w.fa),
                           QString::fromUtf16(w.en), QString::fromUtf16(w.tr), language);
}

// How a check's detail line is made from its metric.
enum class Detail { prefix, issues, pair, suffix, metric };

struct CheckWords
{
    const char *code;
    Words title;
    Detail detail;
    Words first;  // the prefix or suffix; the ready text of a pair
    Words second; // the other text of a pair
};

constexpr Words none{u"", u"", u"", u""};

const CheckWords kChecks[] = {
    {"database_schema", {u"سکیمای داتابەیس", u"مخطط قاعدة البيانات", u"طرح پایگاه داده", u"Database schema", u"Veritabanı şeması"}, Detail::prefix,
     {u"وەشانی چالاک/پێویست: ", u"الإصدار الفعلي/المطلوب: ", u"نسخه فعال/لازم: ", u"Active/required version: ", u"Etkin/gerekli sürüm: "}, none},
    {"sqlite_integrity", {u"تەندروستی داتابەیس", u"سلامة قاعدة البيانات", u"سلامت پایگاه داده", u"Database integrity", u"Veritabanı bütünlüğü"}, Detail::pair,
     {u"هیچ تێکچوونێک لە داتابەیسدا نەدۆزرایەوە.", u"لم يتم العثور على تلف في قاعدة البيانات.", u"هیچ خرابی در پایگاه داده یافت نشد.",
      u"No database corruption found.", u"Veritabanında bozulma bulunmadı."},
     {u"تەندروستی داتابەیس پێویستی بە سەرنجە.", u"سلامة قاعدة البيانات تحتاج إلى مراجعة.", u"سلامت پایگاه داده نیاز به بررسی دارد.",
      u"Database integrity needs attention.", u"Veritabanı bütünlüğü ilgi gerektiriyor."}},
    {"foreign_keys", {u"پەیوەندی تۆمارەکان", u"السلامة العلائقية", u"یکپارچگی رابطهای", u"Relational integrity", u"İlişkisel bütünlük"}, Detail::issues, none, none},
    {"accounting_ledger", {u"هاوسەنگی ژمێریاری", u"توازن المحاسبة", u"تراز حسابداری", u"Accounting balance", u"Muhasebe dengesi"}, Detail::issues, none, none},
    {"integrity_checkpoint",
     {u"خاڵی پشکنینی تەندروستی ژمێریاری", u"نقطة فحص سلامة المحاسبة", u"نقطه کنترل سلامت حسابداری", u"Accounting integrity checkpoint", u"Muhasebe bütünlük denetimi"},
     Detail::pair,
     {u"دوایین پشکنینی تەندروستی سەرکەوتوو بوو و بەڵگەکەی هەڵگیراوە.", u"نجح آخر فحص للسلامة وتم الاحتفاظ بدليله.",
      u"آخرین بررسی سلامت موفق بود و مدرک آن نگهداری شد.", u"The latest integrity checkpoint passed and its evidence is retained.", u"Son bütünlük denetimi geçti ve kanıtı saklanıyor."},
     {u"بەڵگەی پشکنینی ژمێریاری ئامادە نییە.", u"دليل فحص المحاسبة غير جاهز.", u"مدرک بررسی حسابداری آماده نیست.",
      u"Accounting checkpoint evidence is not ready.", u"Muhasebe denetim kanıtı hazır değil."}},
    {"accounting_minor_units", {u"یەکە بچووکەکانی ژمێریاری", u"الوحدات الصغرى للمحاسبة", u"واحدهای خرد حسابداری", u"Accounting minor units", u"Muhasebe alt birimleri"},
     Detail::issues, none, none},
    {"operational_minor_units", {u"یەکە بچووکەکانی کارپێکردن", u"الوحدات الصغرى التشغيلية", u"واحدهای خرد عملیاتی", u"Operational minor units", u"İşletim alt birimleri"},
     Detail::issues, none, none},
    {"accounting_posting_outbox", {u"دۆخی تۆمارکردنی لێجەر", u"حالة ترحيل الدفتر", u"وضعیت ثبت دفتر", u"Ledger posting state", u"Defter kayıt durumu"}, Detail::pair,
     {u"لێجەر لەگەڵ تۆمارە سەرچاوەکان نوێیە.", u"الدفتر محدث مع السجلات المصدرية.", u"دفتر با اسناد مبدأ به‌روز است.",
      u"Ledger is current with source records.", u"Defter kaynak kayıtlarla güncel."},
     {u"لێجەر پێویستی بە تۆمارکردنە.", u"الدفتر يحتاج إلى ترحيل.", u"دفتر نیاز به ثبت دارد.", u"Ledger requires posting.", u"Defterin kayda alınması gerekiyor."}},
    {"admin_audit_chain", {u"زنجیرەی وردبینی بەڕێوەبەر", u"سلسلة تدقيق المدير", u"زنجیره ممیزی مدیر", u"Manager audit chain", u"Yönetici denetim zinciri"}, Detail::issues,
     none, none},
    {"sync_conflicts", {u"ململانێی هاوکاتکردن", u"تعارضات المزامنة", u"تعارض‌های همگام‌سازی", u"Sync conflicts", u"Senkron çakışmaları"}, Detail::suffix,
     {u" ململانێی کراوە.", u" تعارض مفتوح.", u" تعارض باز.", u" open conflict(s).", u" açık çakışma."}, none},
    {"delta_sync_transport", {u"گواستنەوەی هاوکاتکردنی گۆڕانکارییەکان", u"نقل المزامنة التفاضلية", u"انتقال همگام‌سازی تغییرات", u"Delta Sync transport", u"Değişiklik senkronu aktarımı"}, Detail::pair,
     {u"هاوکاتکردنی گۆڕانکارییەکان چالاکە و هیچ وێنەیەکی کۆنی داتا لە ڕیزدا نییە.", u"المزامنة التفاضلية نشطة ولا توجد لقطة قديمة في الانتظار.",
      u"همگام‌سازی تغییرات فعال است و هیچ نسخه قدیمی در صف نیست.", u"Delta Sync is active and no legacy snapshot is queued.", u"Değişiklik senkronu etkin ve sırada eski anlık görüntü yok."},
     {u"پەیوەستکردنی هاوکاتکردنی گۆڕانکارییەکان ناتەواوە: ", u"ربط المزامنة التفاضلية غير مكتمل: ", u"اتصال همگام‌سازی تغییرات ناقص است: ",
      u"Delta Sync wiring is incomplete: ", u"Değişiklik senkronu bağlantısı eksik: "}},
    {"backup_snapshot", {u"تەواوی کۆپیی یەدەگ", u"اكتمال النسخ الاحتياطي", u"کامل بودن پشتیبان", u"Backup completeness", u"Yedek bütünlüğü"}, Detail::prefix,
     {u"خشتە/کەمبوو: ", u"الجداول/الناقصة: ", u"جدول‌ها/کمبود: ", u"Tables/missing: ", u"Tablolar/eksik: "}, none},
    {"notification_triggers", {u"ئۆتۆماتیکی ئاگادارکردنەوە", u"أتمتة الإشعارات", u"خودکارسازی اعلان‌ها", u"Notification automation", u"Bildirim otomasyonu"},
     Detail::suffix, {u" کارپێکەری چالاک.", u" مشغلات نشطة.", u" تریگر فعال.", u" active triggers.", u" etkin tetikleyici."}, none},
    {"tax_audit_chain", {u"زنجیرەی وردبینی باج", u"سلسلة تدقيق الضرائب", u"زنجیره ممیزی مالیات", u"Tax audit chain", u"Vergi denetim zinciri"}, Detail::issues, none, none},
    {"global_audit_chain", {u"زنجیرەی وردبینی جیهانی", u"سلسلة التدقيق العالمية", u"زنجیره ممیزی جهانی", u"Global audit chain", u"Genel denetim zinciri"}, Detail::pair,
     {u"زنجیرەکە دروستە و دەستکاری نەکراوە.", u"السلسلة صالحة ولم يتم العبث بها.", u"زنجیره معتبر و دست‌نخورده است.",
      u"The chain is valid and untampered.", u"Zincir geçerli ve değiştirilmemiş."},
     {u"زنجیرەکە پێویستی بە پێداچوونەوەیە.", u"السلسلة تحتاج إلى مراجعة.", u"زنجیره نیاز به بازبینی دارد.", u"The chain requires review.", u"Zincirin incelenmesi gerekiyor."}},
    {"pdf_unicode_fonts", {u"فۆنتی یونیکۆدی بەڵگەنامە", u"خطوط يونيكود للمستندات", u"فونت‌های یونیکد اسناد", u"Document Unicode fonts", u"Belge Unicode yazı tipleri"},
     Detail::prefix, {u"بایتی فۆنتی جێگیرکراو: ", u"بايتات الخط المضمّن: ", u"بایت فونت جاسازی‌شده: ", u"Embedded font bytes: ", u"Gömülü yazı tipi baytları: "}, none},
    {"pdf_symbol_fallback", {u"فۆنتی جێگرەوەی هێما", u"الخط البديل للرموز", u"فونت جایگزین نمادها", u"Document symbol fallback", u"Belge sembol yedeği"},
     Detail::prefix, {u"بایتی جێگرەوەی هێما: ", u"بايتات بديل الرموز: ", u"بایت جایگزین نماد: ", u"Symbol fallback bytes: ", u"Sembol yedeği baytları: "}, none},
    {"enterprise_scope", {u"سنووری کۆمپانیا و لق", u"نطاق الشركة والفرع", u"محدوده شرکت و شعبه", u"Company and branch scope", u"Şirket ve şube kapsamı"}, Detail::metric,
     none, none},
    {"ai_human_approval", {u"ڕەزامەندی مرۆیی بۆ زیرەکی دەستکرد", u"الموافقة البشرية للذكاء الاصطناعي", u"تأیید انسانی برای هوش مصنوعی", u"Human approval for AI", u"Yapay zekâ için insan onayı"},
     Detail::metric, none, none},
    {"recovery_identity", {u"ناسنامەی گەڕاندنەوە", u"هوية الاستعادة", u"هویت بازیابی", u"Recovery identity", u"Kurtarma kimliği"}, Detail::pair,
     {u"ئیمەیڵ و ناسنامەی بازرگانی ڕێکخراون.", u"تم إعداد البريد وهوية النشاط.", u"ایمیل و هویت کسب‌وکار تنظیم شده‌اند.",
      u"Email and business identity are configured.", u"E-posta ve işletme kimliği ayarlandı."},
     {u"ئیمەیڵی خاوەن بۆ گەڕاندنەوە تەواو بکە.", u"أكمل بريد المالك للاستعادة.", u"ایمیل مالک را برای بازیابی کامل کنید.",
      u"Complete the owner email for recovery.", u"Kurtarma için sahibin e-postasını tamamlayın."}},
};

const CheckWords *wordsFor(const QString &code)
{
    for (const CheckWords &words : kChecks)
        if (code == QLatin1String(words.code))
            return &words;
    return nullptr;
}

QColor statusColor(ProductionCheckStatus status)
{
    switch (status) {
    case ProductionCheckStatus::ready:
        return kGreen;
    case ProductionCheckStatus::warning:
        return kOrange;
    case ProductionCheckStatus::blocker:
        break;
    }
    return kRed;
}

const Words kStatusWords[] = {
    {u"ئامادە", u"جاهز", u"آماده", u"Ready", u"Hazır"},
    {u"ئاگاداری", u"تنبيه", u"هشدار", u"Warning", u"Uyarı"},
    {u"ڕاگیرکەر", u"مانع", u"مسدودکننده", u"Blocker", u"Engel"},
};

QLabel *plain(const QString &text, QWidget *parent, double scale = 1.0, bool bold = false, const QColor &color = {})
{
    // A right-to-left line that begins with a Latin word or a number still reads from the right.
    auto *label = new QLabel(ZeltoI18n::isRtl() ? QChar(0x200F) + format::isolateNumbers(text) : text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QFrame *tintedFrame(const QColor &color, QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                             .arg(QString::fromLatin1(name), tinted(color, 0.10).name(QColor::HexArgb),
                                  tinted(color, 0.55).name(QColor::HexArgb)));
    return frame;
}

} // namespace

ProductionReadinessScreen::ProductionReadinessScreen(AppState &state, std::function<void(int)> openPage, QWidget *parent)
    : QWidget(parent), m_state(state), m_openPage(std::move(openPage))
{
    setObjectName(QStringLiteral("productionReadinessScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(18, 18, 18, 24);
    m_column->setSpacing(14);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    render();
    QPointer<ProductionReadinessScreen> guard(this);
    QMetaObject::invokeMethod(this, [guard] {
        if (guard)
            guard->_run();
    }, Qt::QueuedConnection);
}

QString ProductionReadinessScreen::t(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                                     const QString &tr) const
{
    return ZeltoI18n::pick(ku, ar, fa, en, tr, m_state.appLanguage);
}

int ProductionReadinessScreen::columnsForWidth(int width)
{
    if (width >= 900)
        return 3;
    if (width >= 560)
        return 2;
    return 1;
}

QString ProductionReadinessScreen::checkTitle(const QString &code, const QString &language)
{
    const CheckWords *words = wordsFor(code);
    return words ? pick(words->title, language) : code;
}

QString ProductionReadinessScreen::checkDetail(const ProductionReadinessCheck &check, const QString &language)
{
    if (check.metric == QLatin1String("error"))
        return pick({u"پشکنینەکە تەواو نەبوو.", u"لم يكتمل الفحص.", u"بررسی کامل نشد.", u"The check could not complete.", u"Denetim tamamlanamadı."}, language);
    const CheckWords *words = wordsFor(check.code);
    if (!words)
        return check.metric;
    const bool ready = check.status == ProductionCheckStatus::ready;
    switch (words->detail) {
    case Detail::prefix:
        return pick(words->first, language) + check.metric;
    case Detail::suffix:
        return check.metric + pick(words->first, language);
    case Detail::issues:
        return ZeltoI18n::pick(check.metric + QStringLiteral(" کێشە دۆزرایەوە."),
                               QStringLiteral("تم العثور على ") + check.metric + QStringLiteral(" مشكلة."),
                               check.metric + QStringLiteral(" مشکل یافت شد."), check.metric + QStringLiteral(" issue(s) found."),
                               check.metric + QStringLiteral(" sorun bulundu."), language);
    case Detail::pair:
        if (ready)
            return pick(words->first, language);
        // The wiring line quotes the figures it found.
        return pick(words->second, language) + (check.code == QLatin1String("delta_sync_transport") ? check.metric : QString());
    case Detail::metric:
        // The approval mode is stored as a code; it is read out in the page's language.
        if (check.metric == QLatin1String("review-gated"))
            return pick({u"بە پێداچوونەوەی مرۆیی", u"بمراجعة بشرية", u"با بازبینی انسانی", u"review-gated", u"insan onaylı"},
                        language);
        break;
    }
    return check.metric;
}

void ProductionReadinessScreen::_run()
{
    QPointer<ProductionReadinessScreen> guard(this);
    m_running = true;
    m_failed = false;
    render();
    try {
        ProductionReadinessReport report =
            m_service.run(m_state.database, *m_state.globalization, m_state.ownerEmail, m_state.shopName);
        if (!guard)
            return;
        m_report = std::move(report);
    } catch (...) {
        if (!guard)
            return;
        m_failed = true;
    }
    m_running = false;
    render();
}

void ProductionReadinessScreen::_copyEvidence()
{
    if (!m_report)
        return;
    QGuiApplication::clipboard()->setText(m_report->toJson().toIndentedText());
    const QString copied = t(QStringLiteral("بەڵگەی پشکنین کۆپی کرا."), QStringLiteral("تم نسخ دليل الفحص."),
                             QStringLiteral("گزارش بررسی کپی شد."), QStringLiteral("Readiness evidence copied."), QStringLiteral("Hazırlık kanıtı kopyalandı."));
    MessageBar::showRaw(this, copied);
}

void ProductionReadinessScreen::render()
{
    setLayoutDirection(ZeltoI18n::isRtlLanguage(m_state.appLanguage) ? Qt::RightToLeft : Qt::LeftToRight);
    clearLayout(m_column);
    m_grid = nullptr;
    m_cards.clear();
    m_columns = 0;
    m_column->addWidget(summary());
    if (m_running) {
        auto *progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("readinessProgress"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(6);
        progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; border-radius: 3px; }"
                                               "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                                    .arg(tinted(kGold, 0.2).name(QColor::HexArgb), kGold.name()));
        m_column->addSpacing(24);
        m_column->addWidget(progress);
    } else if (m_failed) {
        QFrame *failure = tintedFrame(kRed, this, "readinessFailure");
        auto *row = new QHBoxLayout(failure);
        row->setContentsMargins(16, 14, 16, 14);
        row->addWidget(icons::label(glyph::error, kRed, 26, failure));
        row->addWidget(plain(t(QStringLiteral("پشکنین تەواو نەبوو؛ دووبارە هەوڵ بدە."), QStringLiteral("لم يكتمل الفحص؛ حاول مرة أخرى."),
                               QStringLiteral("بررسی کامل نشد؛ دوباره تلاش کنید."), QStringLiteral("The audit could not complete; try again."), QStringLiteral("Denetim tamamlanamadı; yeniden deneyin.")),
                             failure),
                       1);
        auto *retry = new QToolButton(failure);
        retry->setObjectName(QStringLiteral("readinessRetry"));
        icons::setButtonIcon(retry, glyph::refresh, kRed, 22);
        connect(retry, &QToolButton::clicked, this, &ProductionReadinessScreen::_run);
        row->addWidget(retry);
        m_column->addWidget(failure);
    } else if (m_report) {
        auto *gridHost = new QWidget(this);
        gridHost->setObjectName(QStringLiteral("readinessGrid"));
        m_grid = new QGridLayout(gridHost);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(10);
        m_grid->setVerticalSpacing(10);
        for (const ProductionReadinessCheck &check : m_report->checks)
            m_cards << card(check);
        m_column->addWidget(gridHost);
        layoutCards();
        m_column->addWidget(completionPaths());
    }
    m_column->addStretch(1);
}

QWidget *ProductionReadinessScreen::summary()
{
    const QColor accent = !m_report ? kGold : (m_report->productionReady() ? kGreen : kRed);
    QFrame *frame = tintedFrame(accent, this, "readinessSummary");
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *tile = new QFrame(frame);
    tile->setFixedSize(48, 48);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(tinted(accent, 0.18).name(QColor::HexArgb)));
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    // The accent deepened for the tile: its tint over the frame's tint over the surface.
    const QColor tileInk = ZeltoContrast::readableOn(
        accent, ZeltoContrast::blend(accent, ZeltoContrast::overSurface(accent, 0.10), 0.18), 4.0);
    QLabel *glyphLabel = icons::label(m_report && m_report->productionReady() ? glyph::rocket : glyph::checklist, tileInk, 28, tile);
    glyphLabel->setObjectName(QStringLiteral("readinessSummaryIcon"));
    glyphLabel->setAlignment(Qt::AlignCenter);
    tileLayout->addWidget(glyphLabel);
    head->addWidget(tile);
    auto *titles = new QVBoxLayout;
    QLabel *title = plain(t(QStringLiteral("ناوەندی ئامادەیی بەرهەم"), QStringLiteral("مركز جاهزية الإنتاج"),
                            QStringLiteral("مرکز آمادگی تولید"), QStringLiteral("Production Readiness Center"), QStringLiteral("Canlıya Hazırlık Merkezi")),
                          frame, 1.35, true);
    title->setObjectName(QStringLiteral("readinessTitle"));
    titles->addWidget(title);
    QLabel *subtitle = plain(QStringLiteral("ZELTO ") + core::applicationVersion + QStringLiteral(" • ")
                                 + t(QStringLiteral("سکیمای داتابەیس"), QStringLiteral("مخطط قاعدة البيانات"),
                                     QStringLiteral("طرح پایگاه داده"), QStringLiteral("Database schema"), QStringLiteral("Veritabanı şeması"))
                                 + QLatin1Char(' ') + QString::number(DatabaseService::schemaVersion),
                             frame, 0.9, false, ZeltoContrast::captionText());
    subtitle->setLayoutDirection(Qt::LeftToRight);
    // Always read left to right: an isolate keeps the Latin run whole in a right-to-left line.
    subtitle->setText(QChar(0x2066) + subtitle->text() + QChar(0x2069));
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    auto *refresh = new QToolButton(frame);
    refresh->setObjectName(QStringLiteral("readinessRefresh"));
    icons::setButtonIcon(refresh, glyph::refresh, accent, 22);
    refresh->setEnabled(!m_running);
    connect(refresh, &QToolButton::clicked, this, &ProductionReadinessScreen::_run);
    head->addWidget(refresh);
    column->addLayout(head);

    QString sentence;
    if (!m_report)
        sentence = t(QStringLiteral("پشکنینی کۆتایی بەرهەم جێبەجێ دەکرێت."), QStringLiteral("يتم تنفيذ فحص الإنتاج النهائي."),
                     QStringLiteral("بررسی نهایی تولید در حال اجراست."), QStringLiteral("Running the final production audit."), QStringLiteral("Son canlı öncesi denetim çalışıyor."));
    else if (m_report->productionReady())
        sentence = t(QStringLiteral("هیچ ڕاگیرکەرێک نەدۆزرایەوە؛ داتای ناوخۆ و پاراستنەکان ئامادەن."),
                     QStringLiteral("لم يتم العثور على موانع؛ البيانات والحمايات المحلية جاهزة."),
                     QStringLiteral("هیچ مسدودکننده‌ای یافت نشد؛ داده و حفاظت‌های محلی آماده‌اند."),
                     QStringLiteral("No blocker was found; local data and protections are ready."), QStringLiteral("Engel bulunmadı; yerel veriler ve korumalar hazır."));
    else
        sentence = t(QStringLiteral("یەک یان زیاتر ڕاگیرکەر هەیە؛ پێش دروستکردنی وەشان چارەسەریان بکە."),
                     QStringLiteral("يوجد مانع واحد أو أكثر؛ عالجه قبل البناء."),
                     QStringLiteral("یک یا چند مسدودکننده وجود دارد؛ پیش از ساخت رفع کنید."),
                     QStringLiteral("One or more blockers must be resolved before release."), QStringLiteral("Yayından önce bir veya daha fazla engel çözülmeli."));
    QLabel *status = plain(sentence, frame);
    status->setObjectName(QStringLiteral("readinessSentence"));
    column->addWidget(status);

    if (m_report) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        const std::pair<int, ProductionCheckStatus> counts[] = {
            {m_report->readyCount(), ProductionCheckStatus::ready},
            {m_report->warningCount(), ProductionCheckStatus::warning},
            {m_report->blockerCount(), ProductionCheckStatus::blocker},
        };
        for (const auto &[number, kind] : counts) {
            const QColor color = statusColor(kind);
            auto *chip = plain(QString::number(number) + QStringLiteral(" • ") + pick(kStatusWords[int(kind)], m_state.appLanguage),
                               frame, 0.95, true);
            chip->setObjectName(QStringLiteral("readinessChip_") + ProductionReadinessCheck::statusName(kind));
            chip->setWordWrap(false);
            chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 12px;")
                                    .arg(readable(color).name(), tinted(color, 0.14).name(QColor::HexArgb)));
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        auto *copy = new QToolButton(frame);
        copy->setObjectName(QStringLiteral("readinessCopy"));
        icons::setButtonIcon(copy, glyph::copy, accent, 20);
        copy->setToolTip(t(QStringLiteral("کۆپی بەڵگە"), QStringLiteral("نسخ الدليل"), QStringLiteral("کپی گزارش"),
                           QStringLiteral("Copy evidence"), QStringLiteral("Kanıtı kopyala")));
        connect(copy, &QToolButton::clicked, this, &ProductionReadinessScreen::_copyEvidence);
        chips->addWidget(copy);
        column->addLayout(chips);
    }
    return frame;
}

QWidget *ProductionReadinessScreen::card(const ProductionReadinessCheck &check)
{
    const QColor color = statusColor(check.status);
    QFrame *frame = tintedFrame(color, this, "readinessCard");
    frame->setProperty("checkCode", check.code);
    frame->setMinimumHeight(132);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    const char16_t icon = check.status == ProductionCheckStatus::ready     ? glyph::verified
                          : check.status == ProductionCheckStatus::warning ? glyph::warning
                                                                           : glyph::gppBad;
    head->addWidget(icons::label(icon, color, 24, frame));
    QLabel *title = plain(checkTitle(check.code, m_state.appLanguage), frame, 1.0, true);
    title->setObjectName(QStringLiteral("readinessCardTitle"));
    head->addWidget(title, 1);
    QLabel *chip = plain(pick(kStatusWords[int(check.status)], m_state.appLanguage), frame, 0.85, true);
    chip->setObjectName(QStringLiteral("readinessCardStatus"));
    chip->setWordWrap(false);
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 10px;")
                            .arg(readable(color).name(), tinted(color, 0.16).name(QColor::HexArgb)));
    head->addWidget(chip);
    column->addLayout(head);
    QLabel *detail = plain(checkDetail(check, m_state.appLanguage), frame, 0.92);
    detail->setObjectName(QStringLiteral("readinessCardDetail"));
    column->addWidget(detail);
    column->addStretch(1);
    return frame;
}

QWidget *ProductionReadinessScreen::completionPaths()
{
    auto *host = new QWidget(this);
    host->setObjectName(QStringLiteral("readinessPaths"));
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(plain(t(QStringLiteral("ڕێڕەوی کۆتایی"), QStringLiteral("مسار الإكمال"), QStringLiteral("مسیر تکمیل"),
                              QStringLiteral("Completion paths"), QStringLiteral("Tamamlama yolları")),
                            host, 1.1, true));
    column->addWidget(plain(t(QStringLiteral("هەر ناوەندێک ڕاستەوخۆ بکەرەوە بۆ پێداچوونەوە یان ڕێکخستن."),
                              QStringLiteral("افتح كل مركز مباشرة للمراجعة أو الإعداد."),
                              QStringLiteral("هر مرکز را مستقیم برای بازبینی یا تنظیم باز کنید."),
                              QStringLiteral("Open each center directly for review or configuration."), QStringLiteral("İnceleme veya ayar için her merkezi doğrudan açın.")),
                            host, 0.92, false, ZeltoContrast::mutedText()));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const struct
    {
        Words label;
        char16_t icon;
        int page;
    } paths[] = {
        {{u"کۆپیی یەدەگ", u"النسخ الاحتياطي", u"پشتیبان", u"Backup", u"Yedekleme"}, glyph::cloudSync, 32},
        {{u"زمانەکان", u"اللغات", u"زبان‌ها", u"Languages", u"Diller"}, glyph::translate, 30},
        {{u"بازاڕەکان", u"الأسواق", u"بازارها", u"Markets", u"Pazarlar"}, glyph::globe, 29},
        {{u"ئاگادارکردنەوەکان", u"الإشعارات", u"اعلان‌ها", u"Notifications", u"Bildirimler"}, glyph::bell, 31},
    };
    for (const auto &path : paths) {
        auto *button = new QPushButton(pick(path.label, m_state.appLanguage), host);
        icons::setButtonIcon(button, path.icon, kGold, 20);
        button->setObjectName(QStringLiteral("readinessPath_%1").arg(path.page));
        button->setMinimumHeight(40);
        const int page = path.page;
        connect(button, &QPushButton::clicked, this, [this, page] { openPageRequested(page); });
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
    return host;
}

void ProductionReadinessScreen::layoutCards()
{
    if (!m_grid)
        return;
    // The grid spans the page less its margins.
    const int columns = columnsForWidth(width() - 36);
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget *card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    for (int i = 0; i < 3; ++i)
        m_grid->setColumnStretch(i, i < columns ? 1 : 0);
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / columns, i % columns);
}

void ProductionReadinessScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_columns = 0;
    layoutCards();
}

void ProductionReadinessScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_column)
        render();
}

void ProductionReadinessScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5 && !m_running) {
        _run();
        return;
    }
    QWidget::keyPressEvent(event);
}
