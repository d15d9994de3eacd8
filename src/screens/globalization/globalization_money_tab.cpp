#include "screens/globalization/globalization_control_center_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "widgets/common.h"
#include "widgets/icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

using form_ui::isolated;

namespace {

QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// A stored real as it is kept (1320.0 reads 1320).
QString stored(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    if (!value.isValid() || value.isNull())
        return QString();
    return QString::number(value.toDouble(), 'g', 15);
}

} // namespace

// ---- money ----

QWidget *GlobalizationControlCenterScreen::moneyTab()
{
    const GlobalBusinessProfile &p = *m_lists.profile;
    QList<QWidget *> children;
    auto *ledger = new QWidget;
    auto *rows = new QVBoxLayout(ledger);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(dataRow(pick("دراوی بنەڕەت", "العملة الأساسية", "ارز پایه", "Base currency"), p.baseCurrency));
    rows->addWidget(dataRow(pick("دراوی ڕاپۆرت", "عملة التقارير", "ارز گزارش", "Reporting currency"),
                            p.reportingCurrency));
    rows->addWidget(dataRow(pick("دراوەکانی مامەڵە", "عملات المعاملات", "ارزهای معامله", "Transaction currencies"),
                            p.allowedCurrencies.join(QStringLiteral(" • "))));
    rows->addWidget(dataRow(pick("شێوازی نرخ", "اصطلاح السعر", "قرارداد نرخ", "Rate convention"),
                            pick("1 دراوی نرخ = نرخ × دراوی بنەڕەت", "1 عملة التسعير = السعر × العملة الأساسية",
                                 "1 ارز مظنه = نرخ × ارز پایه", "1 quote = rate × base")));
    children << sectionBox(pick("دەفتەری فرە دراو", "دفتر متعدد العملات", "دفتر چندارزی", "Multi-currency ledger"),
                           ledger);

    children << headingRow(pick("نرخە مێژووییەکان", "أسعار الصرف التاريخية", "نرخ‌های تاریخی ارز",
                                "Historical exchange rates"),
                           QString(),
                           button(icons::glyph::add, pick("نرخی نوێ", "سعر جديد", "نرخ جدید", "New rate"), "globalNewRate",
                                  [this] { addRate(); }));
    if (m_lists.exchangeRates.isEmpty())
        children << emptyBox(pick("هێشتا هیچ نرخێکی جیهانی تۆمار نەکراوە.", "لم يُسجَّل أي سعر عالمي بعد.",
                                  "هنوز هیچ نرخ جهانی ثبت نشده است.", "No global rate recorded yet."));
    for (int i = 0; i < std::min<qsizetype>(30, m_lists.exchangeRates.size()); ++i) {
        const QVariantMap &rate = m_lists.exchangeRates[i];
        QWidget *frame = card(tinted(ZeltoColors::muted, 0.45), "rateCard");
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(icons::label(0xe8d4, ink(ZeltoColors::accent), 24, frame));
        auto *column = new QVBoxLayout;
        auto *title = new QLabel(isolated(QStringLiteral("1 ") + text(rate, "quote_currency") + QStringLiteral(" = ")
                                          + stored(rate, "rate") + QLatin1Char(' ') + text(rate, "base_currency")),
                                 frame);
        title->setObjectName(QStringLiteral("rateTitle"));
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        column->addWidget(title);
        auto *subtitle = new QLabel(isolated(text(rate, "effective_at") + QStringLiteral(" • ") + storedWord(text(rate, "source"))
                                             + QStringLiteral(" • ") + text(rate, "note")),
                                    frame);
        subtitle->setObjectName(QStringLiteral("rateSubtitle"));
        column->addWidget(subtitle);
        row->addLayout(column, 1);
        if (rate.value(QStringLiteral("is_locked")).toInt() == 1) {
            auto *lock = icons::label(0xe897, ink(ZeltoColors::orange), 20, frame);
            lock->setObjectName(QStringLiteral("rateLocked"));
            row->addWidget(lock);
        }
        children << frame;
    }

    children << headingRow(pick("هەڵسەنگاندنەوەی نرخی دراو", "إعادة تقييم العملات", "تسعیر مجدد ارز", "FX revaluation"), QString(),
                           button(0xe8f4, pick("پێشبینین", "معاينة", "پیش‌نمایش", "Preview"), "globalPreview",
                                  [this] { createRevaluation(); }));
    children << notice(0xe88e, ZeltoColors::blue,
                       pick("قازانج و زیانی نەبەستراوی دراو", "فروق العملة غير المحققة", "سود و زیان تحقق‌نیافته ارز",
                            "Unrealized FX"),
                       pick("قەرزی کڕیار و دابینکەری کراوە بە نرخی داخستن دەپێورێن. پێشبینین دەفتەر ناگۆڕێت؛ تۆمارکردن "
                            "ڕۆژنامەیەکی هاوسەنگ دروست دەکات.",
                            "تُقاس الذمم المدينة والدائنة المفتوحة بأسعار الإقفال. المعاينة لا تغيّر الدفتر؛ والترحيل "
                            "ينشئ قيداً متوازناً.",
                            "دریافتنی‌ها و پرداختنی‌های باز با نرخ پایانی سنجیده می‌شوند. پیش‌نمایش دفتر را تغییر نمی‌دهد؛ "
                            "ثبت یک سند متوازن می‌سازد.",
                            "Open receivables and payables are measured at closing rates. Preview does not change the "
                            "ledger; posting creates a balanced journal."));
    for (const QVariantMap &run : m_lists.revaluationRuns) {
        const QString status = text(run, "status");
        const bool posted = status == QLatin1String("posted");
        QWidget *frame = card(tinted(posted ? ZeltoColors::green : ZeltoColors::orange, 0.6), "revaluationCard");
        frame->setProperty("runId", run.value(QStringLiteral("id")));
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(icons::label(posted ? icons::glyph::verified : 0xe8f4,
                                    ink(posted ? ZeltoColors::green : ZeltoColors::orange), 24, frame));
        auto *column = new QVBoxLayout;
        auto *title =
            new QLabel(isolated(text(run, "as_of_date") + QStringLiteral(" • ") + text(run, "base_currency")), frame);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        column->addWidget(title);
        auto *subtitle = new QLabel(pick("قازانج", "الربح", "سود", "Gain") + QStringLiteral(": ")
                                        + isolated(stored(run, "unrealized_gain")) + QStringLiteral(" • ")
                                        + pick("زیان", "الخسارة", "زیان", "Loss") + QStringLiteral(": ")
                                        + isolated(stored(run, "unrealized_loss")),
                                    frame);
        subtitle->setObjectName(QStringLiteral("runSubtitle"));
        column->addWidget(subtitle);
        row->addLayout(column, 1);
        row->addWidget(statusBadge(storedWord(status).toUpper(), posted ? ZeltoColors::green : ZeltoColors::orange));
        if (status == QLatin1String("draft")) {
            auto *post = new QToolButton(frame);
            post->setObjectName(QStringLiteral("runPost"));
            icons::setButtonIcon(post, 0xe86c, ZeltoColors::accent, 20);
            post->setToolTip(pick("تۆمارکردن لە دەفتەر", "ترحيل", "ثبت", "Post"));
            const qint64 id = run.value(QStringLiteral("id")).toLongLong();
            connect(post, &QToolButton::clicked, this, [this, id] { postRevaluation(id); });
            row->addWidget(post);
        }
        children << frame;
    }
    return scrollBody(children);
}

void GlobalizationControlCenterScreen::addRate()
{
    const GlobalBusinessProfile profile = *m_lists.profile;
    QStringList candidates;
    for (const QVariantMap &row : m_lists.currencies) {
        if (text(row, "code") != profile.baseCurrency)
            candidates << text(row, "code");
    }
    if (candidates.isEmpty())
        return;
    QString quote = profile.reportingCurrency != profile.baseCurrency ? profile.reportingCurrency : candidates.first();
    bool locked = false;

    QPointer<GlobalizationControlCenterScreen> self(this);
    QDialog dialog(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(pick("دراوی بنەڕەت", "العملة الأساسية", "ارز پایه", "Base currency"), content));
    auto *base = new QLineEdit(profile.baseCurrency, content);
    base->setObjectName(QStringLiteral("rateBase"));
    base->setReadOnly(true);
    column->addWidget(base);
    column->addWidget(new QLabel(pick("دراوی بەرامبەر", "عملة التسعير", "ارز مقابل", "Quote currency"), content));
    auto *quoteBox = new QComboBox(content);
    quoteBox->setObjectName(QStringLiteral("rateQuote"));
    for (const QString &code : candidates)
        quoteBox->addItem(code, code);
    quoteBox->setCurrentIndex(std::max(0, int(candidates.indexOf(quote))));
    column->addWidget(quoteBox);
    auto *rateLabel = new QLabel(content);
    rateLabel->setObjectName(QStringLiteral("rateFieldLabel"));
    const auto showRateLabel = [&] {
        rateLabel->setText(isolated(QStringLiteral("1 ") + quote + QStringLiteral(" = ? ") + profile.baseCurrency));
    };
    showRateLabel();
    column->addWidget(rateLabel);
    auto *rate = new QLineEdit(content);
    rate->setObjectName(QStringLiteral("rateValue"));
    rate->setLayoutDirection(Qt::LeftToRight);
    rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(rate);
    column->addWidget(new QLabel(pick("تێبینی / سەرچاوە", "ملاحظة / المصدر", "یادداشت / منبع", "Note / source"), content));
    auto *note = new QLineEdit(content);
    note->setObjectName(QStringLiteral("rateNote"));
    column->addWidget(note);
    auto *lock = new QCheckBox(pick("قوفڵکردنی نرخی مێژوویی", "قفل السعر التاريخي", "قفل نرخ تاریخی",
                                    "Lock historical rate"),
                               content);
    lock->setObjectName(QStringLiteral("rateLock"));
    column->addWidget(lock);
    column->addWidget(new QLabel(pick("ناگۆڕدرێت و ناسڕدرێتەوە", "لا يمكن تعديله أو حذفه", "قابل ویرایش یا حذف نیست",
                                      "Cannot be edited or deleted"),
                                 content));
    connect(quoteBox, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        if (index < 0)
            return;
        quote = quoteBox->itemData(index).toString();
        showRateLabel();
    });
    connect(lock, &QCheckBox::toggled, &dialog, [&](bool on) { locked = on; });
    if (!runDialog(dialog, "globalRateDialog",
                   pick("تۆمارکردنی نرخی مێژوویی", "تسجيل سعر تاريخي", "ثبت نرخ تاریخی", "Record historical rate"),
                   content, pick("پاشەکەوت", "حفظ", "ذخیره", "Save"), 430))
        return;
    const QString typed = rate->text();
    const QString noteText = note->text();
    if (!self || !attempt([&] {
            const std::optional<double> value = parseRate(typed);
            if (!value)
                throw FormatError(QStringLiteral("Invalid double"));
            service().saveExchangeRate(actor(), profile.baseCurrency, quote, *value, QDateTime::currentDateTime(),
                                       noteText, locked);
        })
        || !self)
        return;
    refresh();
    if (self)
        message(pick("نرخ تۆمار کرا.", "تم تسجيل السعر.", "نرخ ثبت شد.", "Rate recorded."));
}

void GlobalizationControlCenterScreen::createRevaluation()
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    qint64 runId = 0;
    if (!attempt([&] { runId = service().createRevaluationPreview(actor(), QDateTime::currentDateTime()); }) || !self)
        return;
    refresh();
    if (self)
        message(pick("پێشبینین دروست کرا", "تم إنشاء المعاينة", "پیش‌نمایش ساخته شد", "Preview created")
                + QStringLiteral(" • #") + QString::number(runId));
}

void GlobalizationControlCenterScreen::postRevaluation(qint64 runId)
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    common::ConfirmOptions options;
    options.cancelText = pick("نەخێر", "إلغاء", "انصراف", "Cancel");
    options.confirmText = pick("بەڵێ، تۆماری بکە", "ترحيل", "ثبت", "Post");
    if (!common::confirmDialog(this,
                               pick("تۆمارکردنی هەڵسەنگاندنەوەی نرخی دراو", "ترحيل إعادة تقييم العملات", "ثبت تسعیر مجدد ارز",
                                    "Post FX revaluation"),
                               pick("ڕۆژنامەیەکی هاوسەنگ دروست دەکرێت و ئەم کارە قوفڵ دەکرێت.",
                                    "سيُنشأ قيد متوازن وتُقفل العملية.", "یک سند متوازن ساخته و این اجرا قفل می‌شود.",
                                    "A balanced journal will be created and the run will be locked."),
                               options)
        || !self)
        return;
    if (!attempt([&] {
            service().postRevaluation(runId, actor());
            m_state.reload();
        })
        || !self)
        return;
    refresh();
    if (self)
        message(pick("هەڵسەنگاندنەوەکە بە سەرکەوتوویی تۆمار کرا.", "تم ترحيل إعادة التقييم بنجاح.",
                     "تسعیر مجدد با موفقیت ثبت شد.", "Revaluation posted successfully."));
}

// ---- languages ----

QWidget *GlobalizationControlCenterScreen::languagesTab()
{
    QList<QWidget *> children;
    children << notice(icons::glyph::translate, ZeltoColors::purple,
                       pick("پێکهاتەی پاکێجەکانی زمان", "بنية حزم اللغات", "معماری بسته‌های زبان",
                            "Language-pack architecture"),
                       pick("زمانێکی نوێ وەک پەکەجێکی JSON دادەنرێت بەبێ گۆڕینی لۆژیکی کار، بنکەدراوە یان شاشەکان. "
                            "دەقی نەبوو دەگەڕێتەوە سەر ئینگلیزی، هەرگیز ڕووکارێکی تێکەڵاو نابێت.",
                            "تُثبَّت اللغة الجديدة كحزمة JSON دون تغيير منطق العمل أو قاعدة البيانات أو الشاشات. النص "
                            "الناقص يعود إلى الإنجليزية، وليس إلى واجهة مختلطة أبداً.",
                            "زبان تازه به صورت بسته JSON بدون تغییر منطق کسب‌وکار، پایگاه داده یا صفحه‌ها نصب می‌شود. متن "
                            "ناموجود به انگلیسی برمی‌گردد، هرگز به رابط درهم.",
                            "A new language is installed as a JSON pack without changing business logic, database or "
                            "screens. Missing text falls back to English, never to a mixed-language UI."),
                       "languageArchitecture");

    QVariantMap turkish;
    for (const QVariantMap &row : m_lists.languagePacks) {
        if (text(row, "code") == QLatin1String("tr"))
            turkish = row;
    }
    QWidget *frame = card(tinted(ZeltoColors::accent, 0.55), "turkishCard");
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    auto *head = new QHBoxLayout;
    head->addWidget(codeBadge(QStringLiteral("TR"), ZeltoColors::accent));
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(pick("زمانی تورکیی ئامادەی کارکردن", "التركية للإنتاج", "ترکی آماده تولید", "Production Turkish"),
                             frame);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    titles->addWidget(title);
    auto *caption = new QLabel(pick("چەپ بۆ ڕاست • فۆنتی لاتینی • ڕێکخستنی ناوچەیی tr_TR • PDF",
                                    "من اليسار إلى اليمين • خط لاتيني • إعدادات tr_TR • PDF",
                                    "چپ به راست • قلم لاتین • محلی tr_TR • PDF", "LTR • Latin font • tr_TR locale • PDF"),
                               frame);
    caption->setWordWrap(true);
    titles->addWidget(caption);
    head->addLayout(titles, 1);
    const QString status = text(turkish, "status").isEmpty() ? QStringLiteral("incomplete") : text(turkish, "status");
    auto *badge = statusBadge(storedWord(status).toUpper(), turkish.value(QStringLiteral("is_enabled")).toInt() == 1
                                                    ? ZeltoColors::green
                                                    : ZeltoColors::orange);
    badge->setObjectName(QStringLiteral("globalBadge"));
    badge->setProperty("turkishStatus", true);
    head->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(head);
    const double completeness = turkish.value(QStringLiteral("completeness")).toDouble();
    auto *bar = new QProgressBar(frame);
    bar->setObjectName(QStringLiteral("turkishProgress"));
    bar->setRange(0, 1000);
    bar->setValue(int(std::lround(std::clamp(completeness, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    column->addWidget(bar);
    auto *counts = new QLabel(isolated(QString::number(completeness * 100, 'f', 1) + QStringLiteral("% • ")
                                       + QString::number(turkish.value(QStringLiteral("translation_count")).toLongLong())
                                       + QLatin1Char('/')
                                       + QString::number(turkish.value(QStringLiteral("canonical_count")).toLongLong())),
                              frame);
    counts->setObjectName(QStringLiteral("turkishCounts"));
    column->addWidget(counts);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button(0xe14d, pick("کۆپی پەکەجی تورکی", "نسخ الحزمة التركية", "کپی بسته ترکی", "Copy Turkish pack"),
                              "globalCopyTurkish", [this] { copyTurkishTemplate(); }));
    buttons->addWidget(button(icons::glyph::download,
                              pick("دانانی پاکێجی زمان", "تثبيت حزمة لغة", "نصب بسته زبان", "Install language pack"),
                              "globalInstallPack", [this] { installLanguagePack(); }, true));
    column->addLayout(buttons);
    children << frame;

    children << headingRow(pick("پاکێجەکانی زمان", "حزم اللغات", "بسته‌های زبان", "Language packs"), QString(), nullptr);
    for (const QVariantMap &row : m_lists.languagePacks) {
        const QString code = text(row, "code");
        const bool current = m_lists.profile && code == m_lists.profile->uiLanguage;
        QWidget *packCard = card(current ? ZeltoColors::green : tinted(ZeltoColors::muted, 0.45), "packCard");
        packCard->setProperty("packCode", code);
        auto *line = new QHBoxLayout(packCard);
        line->setContentsMargins(12, 8, 12, 8);
        line->addWidget(codeBadge(code, ZeltoColors::blue));
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(ZeltoI18n::languageName(code, m_state.language()), packCard);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        texts->addWidget(name);
        auto *details = new QLabel(isolated(text(row, "locale_tag") + QStringLiteral(" • ") + storedWord(text(row, "direction"))
                                            + QStringLiteral(" • v") + text(row, "version")),
                                   packCard);
        details->setObjectName(QStringLiteral("packDetails"));
        texts->addWidget(details);
        line->addLayout(texts, 1);
        line->addWidget(statusBadge(storedWord(text(row, "status")).toUpper(), row.value(QStringLiteral("is_enabled")).toInt() == 1
                                                                      ? ZeltoColors::green
                                                                      : ZeltoColors::orange));
        children << packCard;
    }
    return scrollBody(children);
}

void GlobalizationControlCenterScreen::copyTurkishTemplate()
{
    attempt([&] {
        QGuiApplication::clipboard()->setText(GlobalizationService::turkishTemplateJson());
        message(pick("پەکەجی تەواوی تورکی کۆپی کرا.", "تم نسخ الحزمة التركية الكاملة.", "بسته کامل ترکی کپی شد.",
                     "Complete Turkish pack copied."));
    });
}

void GlobalizationControlCenterScreen::installLanguagePack()
{
    const std::optional<QString> json = runPackDialog ? runPackDialog() : [&]() -> std::optional<QString> {
        QDialog dialog(this);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *field = new QPlainTextEdit(content);
        field->setObjectName(QStringLiteral("packJson"));
        field->setLayoutDirection(Qt::LeftToRight);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSize(10);
        field->setFont(mono);
        field->setPlaceholderText(QStringLiteral("{\"format\":\"zelto_language_pack\", ...}"));
        field->setMinimumHeight(QFontMetrics(mono).lineSpacing() * 12 + 12);
        field->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 20 + 12);
        field->setMinimumWidth(620);
        column->addWidget(field);
        if (!runDialog(dialog, "globalPackDialog",
                       pick("JSON ـی پاکێجی زمان", "JSON حزمة اللغة", "JSON بسته زبان", "Language pack JSON"), content,
                       pick("پشکنین و دانان", "تحقق وتثبيت", "بررسی و نصب", "Validate & install"), 660))
            return std::nullopt;
        return field->toPlainText();
    }();
    if (!json)
        return;
    QPointer<GlobalizationControlCenterScreen> self(this);
    QString code;
    if (!attempt([&] { code = service().installLanguagePack(*json, actor()).code; }) || !self)
        return;
    refresh();
    if (self)
        message(code.toUpper() + QStringLiteral(" • ") + pick("پشکنرا", "تم التحقق", "بررسی شد", "validated"));
}
