/*
 * Builds the bottom sheets that collect and check wallet input and send it to the database.
 * WalletSheet supplies the scrolling body and the helpers that append captioned fields to it in
 * call order. The sheets that write follow one path: read the fields, show a message and stop when
 * something is missing, call the database inside a try block, then closeAfterWrite.
 * DeleteMovementDialog writes nothing and hands back a reason. A QPointer guard spans every write,
 * because the sheet may be destroyed before the call returns. fundWallet picks the sheet for
 * putting money into a wallet.
 */
#include "screens/wallets/wallet_sheets.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/number_text.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/common/after_write.h"
#include "screens/wallets/wallet_rules.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"
#include "services/database/owner_money.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace wallet_rules;

namespace wallet_sheets {

namespace {

const QColor kRed{0xFF, 0x62, 0x6B};

// Texts of the movement sheet.
constexpr Texts kTransferTitle{u"گواستنەوەی پڕۆفیشناڵی نێوان والێتەکان", u"تحويل احترافي بين المحافظ", u"انتقال حرفهای بین کیف پولها",
                               u"Davazerovovu wallet transfer", u"Profesyonel cüzdan transferi"};
constexpr Texts kMovementTitle{u"مامەڵەی نوێی صندوق", u"حركة محفظة جديدة", u"تراکنش جدید کیف پول", u"New wallet transaction",
                               u"Yeni cüzdan işlemi"};
constexpr Texts kTransferSubtitle{
    u"هەر والێتێک بۆ هەر والێتێکی تر؛ هەمان دراو یان دراوی جیاواز، بە FX مێژوویی و Audit.",
    u"من أي محفظة إلى أي محفظة، بنفس العملة أو بعملة مختلفة، مع سعر تاريخي وسجل تدقيق.",
    u"از هر کیف پول به کیف پول دیگر، همارز یا چندارزی، با نرخ تاریخی و ممیزی.",
    u"Any active wallet to any other wallet, same or different currency, with historical FX and audit.",
    u"Her aktif cüzdandan diğerine, aynı veya farklı para birimiyle, tarihsel kur ve denetim kaydıyla."};
constexpr Texts kMovementSubtitle{u"هەر مامەڵە لە دراوی خۆی دەمێنێتەوە و Ledger بە نرخی مێژوویی پارێزراوە.",
                                  u"تبقى كل حركة بعملتها ويحفظ دفتر الأستاذ سعرها التاريخي.",
                                  u"هر تراکنش با ارز خودش میماند و نرخ تاریخی در دفتر حفظ میشود.",
                                  u"Each movement remains in its wallet currency and stores its historical ledger rate.",
                                  u"Her işlem cüzdan para biriminde kalır ve tarihsel kur saklanır."};
constexpr Texts kFromWallet{u"لە والێت", u"من المحفظة", u"از کیف پول", u"From wallet", u"Kaynak cüzdan"};
constexpr Texts kWalletCashbox{u"والێت / صندوق", u"المحفظة / الصندوق", u"کیف پول / صندوق", u"Wallet / cashbox", u"Cüzdan / kasa"};
constexpr Texts kToWallet{u"بۆ والێت", u"إلى المحفظة", u"به کیف پول", u"To wallet", u"Hedef cüzdan"};
constexpr Texts kIncome{u"هاتوو", u"وارد", u"ورودی", u"Income", u"Giriş"};
constexpr Texts kExpense{u"دەرچوو", u"صادر", u"خروجی", u"Expense", u"Çıkış"};
constexpr Texts kSourceAmount{u"بڕی دەرچوو", u"المبلغ الخارج", u"مبلغ خروج", u"Source amount", u"Çıkış tutarı"};
constexpr Texts kAmount{u"بڕ", u"المبلغ", u"مبلغ", u"Amount", u"Tutar"};
constexpr Texts kBalance{u"باڵانس", u"الرصيد", u"مانده", u"Balance", u"Bakiye"};
constexpr Texts kTransferLine{u"هەردوو لایەن بە یەک Transfer ID تۆمار دەبن.", u"يتم تسجيل الطرفين بمعرف تحويل واحد.",
                              u"هر دو طرف با یک شناسه انتقال ثبت میشوند.", u"Both sides are recorded under one transfer ID.",
                              u"Her iki taraf tek transfer kimliğiyle kaydedilir."};
constexpr Texts kTitleField{u"ناونیشانی مامەڵە", u"عنوان الحركة", u"عنوان تراکنش", u"Transaction title", u"İşlem başlığı"};
constexpr Texts kNoteField{u"تێبینی / هۆکار", u"ملاحظة / سبب", u"یادداشت / دلیل", u"Note / reason", u"Not / gerekçe"};
constexpr Texts kTransferButton{u"گواستنەوە", u"تحويل", u"انتقال", u"Transfer", u"Aktar"};
constexpr Texts kSaveButton{u"تۆمارکردن", u"تسجيل", u"ثبت", u"Save", u"Kaydet"};
constexpr Texts kIncomplete{u"زانیارییەکان تەواو بکە.", u"أكمل البيانات المطلوبة.", u"اطلاعات لازم را کامل کنید.",
                            u"Complete the required information.", u"Gerekli bilgileri tamamlayın."};
constexpr Texts kShortBalance{u"باڵانسی والێت بەس نییە.", u"رصيد المحفظة غير كافٍ.", u"موجودی کیف پول کافی نیست.",
                              u"Wallet balance is insufficient.", u"Cüzdan bakiyesi yetersiz."};
constexpr Texts kFxRates{u"نرخی FX بۆ هەردوو دراوەکە بنووسە.", u"أدخل سعر الصرف للعملتين.", u"نرخ FX هر دو ارز را وارد کنید.",
                         u"Enter a valid FX rate for both currencies.", u"Her iki para birimi için geçerli kur girin."};
constexpr Texts kNoRate{u"نرخی دراو لە Globalization/Settings دیاری بکە.", u"حدد سعر العملة في الإعدادات.",
                        u"نرخ ارز را در تنظیمات تعیین کنید.", u"Set this currency rate in Globalization/Settings.",
                        u"Para birimi kurunu ayarlardan belirleyin."};

// Texts of the new-wallet sheet.
constexpr Texts kNewTitle{u"دروستکردنی صندوق / والێتی نوێ", u"إنشاء صندوق / محفظة جديدة", u"ایجاد صندوق / کیف پول جدید",
                          u"Create wallet / cashbox", u"Yeni cüzdan / kasa oluştur"};
constexpr Texts kNewSubtitle{
    u"پێشنیارەکان بە پێی وڵات و زمان دەگۆڕێن، بەڵام دەتوانیت هەر والێت و دراوێکی تایبەت خۆت دروست بکەیت.",
    u"تتغير الاقتراحات حسب البلد واللغة، ويمكنك إنشاء أي محفظة أو عملة مخصصة.",
    u"پیشنهادها بر اساس کشور و زبان تغییر میکنند، اما میتوانید کیف پول و ارز دلخواه بسازید.",
    u"Presets follow the active country/language, while custom wallets and currencies remain available.",
    u"Öneriler ülke ve dile göre değişir; özel cüzdan ve para birimi de oluşturabilirsiniz."};
constexpr Texts kNameField{u"ناوی والێت / صندوق", u"اسم المحفظة / الصندوق", u"نام کیف پول / صندوق", u"Wallet / cashbox name",
                           u"Cüzdan / kasa adı"};
constexpr Texts kNameHint{u"نمونە: Qi Card، Mastercard، صندوقی لق", u"مثال: بطاقة Qi، Mastercard، صندوق الفرع",
                          u"مثال: Mastercard، صندوق شعبه", u"Example: Mastercard, Branch Cash", u"Örnek: Mastercard, Şube Kasası"};
constexpr Texts kKindChoice{u"جۆری والێت", u"نوع المحفظة", u"نوع کیف پول", u"Wallet type", u"Cüzdan türü"};
constexpr Texts kCurrencyChoice{u"دراوی والێت", u"عملة المحفظة", u"ارز کیف پول", u"Wallet currency", u"Cüzdan para birimi"};
constexpr Texts kCustomEntry{u"دراوی تایبەت...", u"عملة مخصصة...", u"ارز سفارشی...", u"Custom currency…", u"Özel para birimi…"};
constexpr Texts kCodeField{u"کۆدی دراو", u"رمز العملة", u"کد ارز", u"Currency code", u"Para birimi kodu"};
constexpr Texts kRateHint{u"نرخەکە بۆ opening balance و audit پێویستە.", u"السعر مطلوب للرصيد الافتتاحي والتدقيق.",
                          u"این نرخ برای مانده افتتاحی و ممیزی لازم است.", u"Required for opening balance and historical audit.",
                          u"Açılış bakiyesi ve denetim için gereklidir."};
constexpr Texts kOpeningField{u"باڵانسی دەستپێک", u"الرصيد الافتتاحي", u"مانده افتتاحی", u"Opening balance", u"Açılış bakiyesi"};
constexpr Texts kCountryWord{u"وڵات", u"البلد", u"کشور", u"Country", u"Ülke"};
constexpr Texts kCurrencyWord{u"دراو", u"العملة", u"ارز", u"Currency", u"Para birimi"};
constexpr Texts kCreateButton{u"دروستکردنی والێت", u"إنشاء المحفظة", u"ایجاد کیف پول", u"Create wallet", u"Cüzdan oluştur"};
constexpr Texts kNewWalletMessage{u"ناو، دراو و نرخی دروست پێویستن.", u"الاسم والعملة والسعر الصحيح مطلوبة.",
                                  u"نام، ارز و نرخ معتبر لازم است.", u"Name, currency and a valid rate are required.",
                                  u"Ad, para birimi ve geçerli kur zorunludur."};

// Texts of the adjustment sheet.
constexpr Texts kAdjustTitle{u"ڕێکخستنی مامەڵە بە Adjustment", u"تسوية الحركة", u"اصلاح تراکنش با تعدیل",
                             u"Adjust transaction safely", u"İşlemi düzeltme kaydıyla ayarla"};
constexpr Texts kAdjustLine{u"سندە سەرەکییەکە ناگۆڕدرێت؛ بڕی زیاد/کەم بە مامەڵەیەکی نوێ و Audit تۆمار دەکرێت.",
                            u"لا يتم تعديل المستند الأصلي؛ يسجل الفرق كحركة جديدة مع سجل تدقيق.",
                            u"سند اصلی تغییر نمیکند؛ اختلاف با تراکنش جدید و ممیزی ثبت میشود.",
                            u"The source document stays immutable; the difference is posted as a new audited adjustment.",
                            u"Kaynak belge değişmez; fark yeni ve denetlenebilir bir düzeltme olarak kaydedilir."};
constexpr Texts kIncrease{u"زیادکردن", u"زيادة", u"افزایش", u"Increase", u"Artır"};
constexpr Texts kDecrease{u"کەمکردن", u"تخفيض", u"کاهش", u"Decrease", u"Azalt"};
constexpr Texts kAdjustAmount{u"بڕی Adjustment", u"مبلغ التسوية", u"مبلغ تعدیل", u"Adjustment amount", u"Düzeltme tutarı"};
constexpr Texts kReasonStar{u"هۆکار *", u"السبب *", u"دلیل *", u"Reason *", u"Gerekçe *"};
constexpr Texts kNoteWord{u"تێبینی", u"ملاحظة", u"یادداشت", u"Note", u"Not"};
constexpr Texts kPostAdjustment{u"تۆمارکردنی Adjustment", u"تسجيل التسوية", u"ثبت تعدیل", u"Post adjustment", u"Düzeltmeyi kaydet"};
constexpr Texts kAmountReason{u"بڕ و هۆکار پێویستن.", u"المبلغ والسبب مطلوبان.", u"مبلغ و دلیل لازم است.",
                              u"Amount and reason are required.", u"Tutar ve gerekçe zorunludur."};

// The fill is deepened until its white text reads.
QString buttonStyle(const QColor &color)
{
    const QColor fill = ZeltoContrast::fillUnder(color);
    // The whole style is replaced on each call, so the disabled rule has to be repeated here, or a
    // restyled button would lose its dimmed look while a write runs.
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px; padding: 12px; font-weight: 700; }"
                          "QPushButton:disabled { background: %2; }")
        .arg(fill.name(), tinted(fill, 0.45).name(QColor::HexArgb));
}


// The state is baked into the style rather than taken from a checked selector, so callers must set
// the style again whenever the choice changes. The 0.16 in the background and the 0.16 given to
// overSurface belong together: the ink is chosen to read on exactly that tint.
QString segmentStyle(bool on, const QColor &color)
{
    return on ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 8px; font-weight: 700; }")
                    .arg(tinted(color, 0.16).name(QColor::HexArgb), ZeltoContrast::readableOn(color, ZeltoContrast::overSurface(color, 0.16)).name(),
                         color.name())
              : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 12px; padding: 8px; }")
                    .arg(ZeltoContrast::mutedText().name(), tinted(ZeltoColors::muted, 0.4).name(QColor::HexArgb));
}

// The ink minimum is worked out from the label's font size at the time of the call, so set the
// font first.
void mutedInk(QLabel *label)
{
    access_kit::setInk(label, ZeltoColors::muted, access_kit::inkMinimum(label->font().pointSizeF()));
}

// Repair comes first, since ZeltoStoredWords has to see the readable name; the numbers are
// isolated last, over the finished text.
QString walletEntry(const WalletAccount &wallet)
{
    return format::isolateNumbers(ZeltoStoredWords::walletText(cleanWalletText(wallet.name), wallet.currency));
}

} // namespace

// A press that slides off the frame before release does not count as a tap, nor does any button
// but the left one. The signal is sent last, after the base class has finished, and nothing here
// touches the frame after it.
void TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

ResponsiveGrid::ResponsiveGrid(QList<QWidget *> tiles, int wideAbove, int wideColumns)
    : m_tiles(std::move(tiles)), m_wideAbove(wideAbove), m_wideColumns(wideColumns), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(10);
    // Two columns is the starting layout, so the tiles have a parent and a place before the first
    // resize event chooses a fitting count.
    place(2);
}

// Asks for room for a single tile only. The grid's own minimum would cover all current columns and
// keep the widget from getting narrow enough to drop one. The height is likewise that of the
// tallest tile, not of all rows.
QSize ResponsiveGrid::minimumSizeHint() const
{
    int widest = 0, tallest = 0;
    for (const QWidget *tile : m_tiles) {
        widest = std::max(widest, tile->minimumSizeHint().width());
        tallest = std::max(tallest, tile->minimumSizeHint().height());
    }
    return {widest, tallest};
}

// The most columns the width takes with every tile at least as wide as it needs.
int ResponsiveGrid::fitting(int width) const
{
    int widest = 0;
    for (const QWidget *tile : m_tiles)
        widest = std::max(widest, tile->minimumSizeHint().width());
    int columns = width > m_wideAbove ? m_wideColumns : 2;
    // Spacing counts between columns only. With a limit of 620, four wide columns, 160-wide tiles
    // and 10 spacing, a width of 640 starts at 4, needs 670, and drops to 3, which needs 500. At
    // 620 the search starts from 2. One column is the floor even if a tile is wider than the
    // space.
    while (columns > 1 && columns * widest + (columns - 1) * m_grid->spacing() > width)
        --columns;
    return columns;
}

void ResponsiveGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(fitting(width()));
}

void ResponsiveGrid::place(int columns)
{
    // Resizes arrive in a stream; leaving early when the count is unchanged avoids rebuilding the
    // grid each time.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // removeWidget drops only the layout item, and the tile itself stays alive as a child. All
    // tiles leave before one is placed again, so old and new cells do not overlap.
    for (QWidget *tile : m_tiles)
        m_grid->removeWidget(tile);
    // Tiles fill rows in list order: with 3 columns, tile 4 goes to row 1, column 1, counting from
    // 0.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles.at(i), i / columns, i % columns);
}

// ---- WalletSheet ----

WalletSheet::WalletSheet(AppState &state, const QString &title, const QString &subtitle, QWidget *parent)
    : access_kit::BottomSheet(parent, 640), m_state(state)
{
    // Child widgets inherit this direction unless they set their own, as the transfer preview and
    // the custom currency field do.
    setLayoutDirection(ZeltoI18n::isRtl(state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    auto *handle = new QFrame(this);
    handle->setFixedSize(44, 5);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(ZeltoColors::muted.name()));
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(this);
    // Lets the content follow the sheet's width, so wrapped captions reflow and content taller
    // than the sheet scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    // Every add helper appends to m_body, so the order of calls in a subclass constructor is the
    // order on screen. A closing stretch, where a subclass adds one, takes up the spare height and
    // keeps the fields together at the top.
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(18, 10, 18, 18);
    m_body->setSpacing(10);
    auto *heading = new QLabel(title, content);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    heading->setFont(f);
    heading->setWordWrap(true);
    m_body->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto *line = new QLabel(subtitle, content);
        line->setObjectName(QStringLiteral("sheetSubtitle"));
        line->setWordWrap(true);
        access_kit::setInk(line, ZeltoColors::muted, access_kit::inkMinimum(line->font().pointSizeF()));
        m_body->addWidget(line);
    }
    resize(600, 720);
}

QString WalletSheet::lang() const
{
    return m_state.language();
}

void WalletSheet::showMessage(const QString &text)
{
    m_lastMessage = text;
    MessageBar::showRaw(this, text, true);
}

// Ends a successful write: reload the state, then accept. Reloading can take this sheet down with
// it, hence the guard between the two. Callers make this their last step, since the sheet may be
// gone when it returns.
void WalletSheet::closeAfterWrite()
{
    QPointer<WalletSheet> guard(this);
    const QString warning = after_write::reload(m_state);
    if (!guard)
        return;
    m_afterWriteWarning = warning;
    // The parent is fetched before accept, and watched through a QPointer, because closing can
    // destroy either widget. A reload warning goes to that page, as a bar on the closing sheet
    // would vanish with it; the write itself has already succeeded and is not undone.
    QPointer<QWidget> page = parentWidget();
    accept();
    if (!warning.isEmpty() && page)
        MessageBar::showRaw(page, warning, true);
}

// The three widgets are named after the field: amountField, for example, comes with
// amountFieldLabel and amountFieldSuffix. A lookup by object name depends on this pattern.
QLineEdit *WalletSheet::addField(const char *name, const QString &label, const QString &hint, const QString &suffix,
                                 QLabel **suffixLabel)
{
    auto *caption = new QLabel(label);
    caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    caption->setWordWrap(true);
    m_body->addWidget(caption);
    auto *row = new QHBoxLayout;
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(hint);
    row->addWidget(edit, 1);
    auto *tail = new QLabel(suffix);
    tail->setObjectName(QString::fromLatin1(name) + QStringLiteral("Suffix"));
    // An empty suffix is hidden unless the caller asked for the label, in which case it will be
    // filled in later, for example when a wallet's currency becomes known.
    tail->setVisible(!suffix.isEmpty() || suffixLabel);
    row->addWidget(tail);
    if (suffixLabel)
        *suffixLabel = tail;
    m_body->addLayout(row);
    return edit;
}

QPlainTextEdit *WalletSheet::addNote(const char *name, const QString &label, int lines)
{
    auto *caption = new QLabel(label);
    caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    caption->setWordWrap(true);
    m_body->addWidget(caption);
    auto *edit = new QPlainTextEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setTabChangesFocus(true);
    // Room for one line more than asked, plus 14 pixels: 3 lines at a spacing of 20 give 94.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * (lines + 1) + 14);
    m_body->addWidget(edit);
    return edit;
}

QComboBox *WalletSheet::addChoice(const char *name, const QString &label)
{
    auto *caption = new QLabel(label);
    caption->setWordWrap(true);
    m_body->addWidget(caption);
    auto *choice = new QComboBox;
    choice->setObjectName(QString::fromLatin1(name));
    // A long wallet or category name is cut in the closed box rather than widening the sheet.
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choice->setMinimumContentsLength(12);
    m_body->addWidget(choice);
    return choice;
}

QPushButton *WalletSheet::addButton(const char *name, const QString &label, const QColor &color)
{
    auto *button = new QPushButton(label);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(48);
    button->setStyleSheet(buttonStyle(color));
    m_body->addWidget(button);
    return button;
}

// The buttons are checkable but not in an exclusive group, so a click toggles only the one
// clicked, and clicking the active one unchecks it. Callers must therefore set both checked states
// from their own field after each click.
std::pair<QPushButton *, QPushButton *> WalletSheet::addSwitch(const char *name, const QString &first, const QString &second)
{
    auto *row = new QHBoxLayout;
    auto *a = new QPushButton(first);
    auto *b = new QPushButton(second);
    a->setObjectName(QString::fromLatin1(name) + QStringLiteral("First"));
    b->setObjectName(QString::fromLatin1(name) + QStringLiteral("Second"));
    a->setCheckable(true);
    b->setCheckable(true);
    row->addWidget(a);
    row->addWidget(b);
    m_body->addLayout(row);
    return {a, b};
}

// ---- WalletMovementSheet ----

QList<WalletAccount> WalletMovementSheet::offeredWallets(const QList<WalletAccount> &wallets)
{
    // The sheets dereference wallet ids from this list without a test, so the id check here must
    // stay. Inactive wallets are left out as well, which means a movement's own wallet may be
    // missing from the list.
    QList<WalletAccount> offered;
    for (const WalletAccount &wallet : wallets)
        if (wallet.id && wallet.isActive)
            offered << wallet;
    return offered;
}

WalletMovementSheet::WalletMovementSheet(AppState &state, bool transfer, std::optional<qint64> selectedWalletId,
                                         QWidget *parent)
    : WalletSheet(state, l(state.language(), transfer ? kTransferTitle : kMovementTitle),
                  l(state.language(), transfer ? kTransferSubtitle : kMovementSubtitle), parent)
    , m_transfer(transfer)
    , m_wallets(offeredWallets(state.wallets))
{
    setObjectName(QStringLiteral("walletMovementSheet"));
    // The selected wallet becomes the source if it is offered, else the first one does. The target
    // is the first other wallet: with ids 1, 2, 3 and 2 selected, source is 2 and target 1. With a
    // single wallet both stay equal, which save refuses for a transfer.
    if (!m_wallets.isEmpty()) {
        m_source = *m_wallets.first().id;
        for (const WalletAccount &w : m_wallets)
            if (selectedWalletId && w.id == selectedWalletId)
                m_source = *w.id;
        m_target = m_source;
        for (const WalletAccount &w : m_wallets)
            if (*w.id != m_source) {
                m_target = *w.id;
                break;
            }
    }
    const QString language = lang();
    m_sourceChoice = addChoice("sourceWallet", l(language, transfer ? kFromWallet : kWalletCashbox));
    for (const WalletAccount &w : m_wallets)
        m_sourceChoice->addItem(walletEntry(w), *w.id);
    m_sourceChoice->setCurrentIndex(std::max(0, m_sourceChoice->findData(m_source)));
    // activated fires for the user's choice only, not for setCurrentIndex, so chooseSource can set
    // the index itself without being called again.
    connect(m_sourceChoice, &QComboBox::activated, this, [this](int index) { chooseSource(m_sourceChoice->itemData(index).toLongLong()); });
    if (transfer) {
        m_targetChoice = addChoice("targetWallet", l(language, kToWallet));
        fillTargets();
        connect(m_targetChoice, &QComboBox::activated, this, [this](int index) { chooseTarget(m_targetChoice->itemData(index).toLongLong()); });
    } else {
        // Two rows of two buttons form one choice of four kinds; refresh sets all four so that one
        // is checked at a time.
        auto [in, out] = addSwitch("kindSwitch", l(language, kIncome), l(language, kExpense));
        auto [capital, drawing] = addSwitch("ownerSwitch", tr_(QStringLiteral("سەرمایەی خاوەن")),
                                            tr_(QStringLiteral("ڕاکێشانی خاوەن")));
        m_incomeButton = in;
        m_expenseButton = out;
        m_capitalButton = capital;
        m_drawingButton = drawing;
        const std::pair<QPushButton *, Kind> kinds[] = {
            {in, Kind::Income}, {out, Kind::Expense}, {capital, Kind::OwnerCapital}, {drawing, Kind::OwnerDrawing}};
        // kind = kind copies the value into each lambda, which outlives the local array.
        for (const auto &[button, kind] : kinds)
            connect(button, &QPushButton::clicked, this, [this, kind = kind] { chooseKind(kind); });
        m_kindNote = new QLabel;
        m_kindNote->setObjectName(QStringLiteral("kindNote"));
        m_kindNote->setWordWrap(true);
        mutedInk(m_kindNote);
        m_body->addWidget(m_kindNote);
    }
    m_amount = addField("amountField", l(language, transfer ? kSourceAmount : kAmount), {}, {}, &m_amountSuffix);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_amount, &QLineEdit::textChanged, this, &WalletMovementSheet::refresh);
    m_balanceHint = new QLabel;
    m_balanceHint->setObjectName(QStringLiteral("balanceHint"));
    m_balanceHint->setWordWrap(true);
    mutedInk(m_balanceHint);
    m_body->addWidget(m_balanceHint);
    if (transfer) {
        auto *rates = new QHBoxLayout;
        for (const bool source : {true, false}) {
            auto *column = new QVBoxLayout;
            auto *label = new QLabel;
            auto *edit = new QLineEdit;
            edit->setObjectName(source ? QStringLiteral("sourceRateField") : QStringLiteral("targetRateField"));
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            connect(edit, &QLineEdit::textChanged, this, &WalletMovementSheet::refresh);
            column->addWidget(label);
            column->addWidget(edit);
            rates->addLayout(column);
            (source ? m_sourceRate : m_targetRate) = edit;
            (source ? m_sourceRateLabel : m_targetRateLabel) = label;
        }
        m_body->addLayout(rates);
        auto *panel = new QFrame;
        panel->setObjectName(QStringLiteral("transferPanel"));
        panel->setStyleSheet(QStringLiteral("QFrame#transferPanel { background: %1; border-radius: 14px; }")
                                 .arg(tinted(ZeltoColors::blue, 0.1).name(QColor::HexArgb)));
        auto *panelLayout = new QVBoxLayout(panel);
        m_preview = new QLabel;
        m_preview->setObjectName(QStringLiteral("transferPreview"));
        m_preview->setWordWrap(true);
        // Kept left to right in each language, so the arrow points from the sent amount to the
        // received one.
        m_preview->setLayoutDirection(Qt::LeftToRight);
        QFont f = m_preview->font();
        f.setBold(true);
        m_preview->setFont(f);
        panelLayout->addWidget(m_preview);
        auto *transferLine = new QLabel(l(language, kTransferLine));
        transferLine->setWordWrap(true);
        panelLayout->addWidget(transferLine);
        m_body->addWidget(panel);
    } else {
        m_rateNote = new QLabel;
        m_rateNote->setObjectName(QStringLiteral("rateNote"));
        m_rateNote->setWordWrap(true);
        mutedInk(m_rateNote);
        m_body->addWidget(m_rateNote);
        m_title = addField("titleField", l(language, kTitleField));
    }
    m_note = addNote("noteField", l(language, kNoteField));
    m_save = addButton("saveMovementButton", l(language, transfer ? kTransferButton : kSaveButton),
                       transfer ? ZeltoColors::blue : ZeltoColors::green);
    icons::setButtonIcon(m_save, transfer ? 0xe8d4 : 0xe161, Qt::white, 20);
    connect(m_save, &QPushButton::clicked, this, &WalletMovementSheet::save);
    m_body->addStretch(1);
    // Must come after all widgets exist: setting the rates fires textChanged, and refresh writes
    // to the preview, the rate labels and the suffix without null tests. In movement mode
    // syncRates does nothing and refresh alone fills the texts.
    syncRates();
    refresh();
}

// Points into m_wallets, so the result holds only while that list is unchanged. An unknown id, as
// with no wallets offered, gives null, and refresh then shows an empty currency.
const WalletAccount *WalletMovementSheet::wallet(qint64 id) const
{
    for (const WalletAccount &w : m_wallets)
        if (w.id == id)
            return &w;
    return nullptr;
}

void WalletMovementSheet::fillTargets()
{
    if (!m_targetChoice)
        return;
    // Clearing and refilling moves the current index; the blocker keeps listeners from seeing
    // those passing values.
    const QSignalBlocker blocker(m_targetChoice);
    m_targetChoice->clear();
    // The source is left out, so a transfer to itself cannot be picked. The target has to differ
    // from the source before this runs, otherwise findData gives -1 and the box shows no choice.
    for (const WalletAccount &w : m_wallets)
        if (*w.id != m_source)
            m_targetChoice->addItem(walletEntry(w), *w.id);
    m_targetChoice->setCurrentIndex(m_targetChoice->findData(m_target));
}

void WalletMovementSheet::chooseSource(qint64 walletId)
{
    m_source = walletId;
    // Picking the present target as source would make both ends equal, so the target moves to the
    // first other wallet before the list is rebuilt. With wallets 1 and 2, source 1 and target 2,
    // choosing 2 gives source 2 and target 1.
    if (m_transfer && m_target == m_source) {
        for (const WalletAccount &w : m_wallets)
            if (*w.id != m_source) {
                m_target = *w.id;
                break;
            }
    }
    m_sourceChoice->setCurrentIndex(m_sourceChoice->findData(m_source));
    fillTargets();
    // Rates belong to the wallets chosen, so both fields are overwritten, typed values included.
    syncRates();
    refresh();
}

// No clash test is needed for a choice made in the box, since its list leaves the source out.
void WalletMovementSheet::chooseTarget(qint64 walletId)
{
    m_target = walletId;
    fillTargets();
    syncRates();
    refresh();
}

void WalletMovementSheet::syncRates()
{
    if (!m_transfer)
        return;
    const WalletAccount *source = wallet(m_source);
    const WalletAccount *target = wallet(m_target);
    // With no known rate the field is left blank, and save then asks the user for one.
    m_sourceRate->setText(source ? rateText(suggestedRate(source->currency, m_state.tomanPerUsd, m_state.usdRate)) : QString());
    m_targetRate->setText(target ? rateText(suggestedRate(target->currency, m_state.tomanPerUsd, m_state.usdRate)) : QString());
}

double WalletMovementSheet::previewReceived() const
{
    if (!m_transfer)
        return 0;
    const double amount = readAmount(m_amount->text());
    const double sourceRate = readAmount(m_sourceRate->text());
    const double targetRate = readAmount(m_targetRate->text());
    // The value goes through base units: 100 at source rate 1310 is 131000, which a target rate of
    // 1 receives whole and a target rate of 1400 as about 93.57. Anything unreadable or not above
    // 0 previews as 0. This figure is for display; save sends the amount and the two rates
    // instead.
    return amount > 0 && sourceRate > 0 && targetRate > 0 ? sourceRate * amount / targetRate : 0;
}

// Redraws everything that follows from the wallets, amount, rates and kind. It runs on each
// keystroke in the amount and rate fields, so it only writes to labels and buttons; setting one of
// those fields here would call it again.
void WalletMovementSheet::refresh()
{
    const WalletAccount *source = wallet(m_source);
    const QString currency = source ? source->currency : QString();
    m_amountSuffix->setText(currency);
    const double balance = m_state.walletBalances.value(m_source, 0);
    m_balanceHint->setText(format::isolateNumbers(l(lang(), kBalance) + QStringLiteral(": ")
                                                  + GlobalMoneyRuntime::format(balance, currency) + QLatin1Char(' ') + currency));
    // Each mode builds only its own widgets, so the members of the other mode must not be touched
    // outside their branch.
    if (m_transfer) {
        const WalletAccount *target = wallet(m_target);
        const QString targetCurrency = target ? target->currency : QString();
        m_sourceRateLabel->setText(format::isolateNumbers(currency + QStringLiteral(" FX")));
        m_targetRateLabel->setText(format::isolateNumbers(targetCurrency + QStringLiteral(" FX")));
        m_preview->setText(GlobalMoneyRuntime::format(readAmount(m_amount->text()), currency) + QLatin1Char(' ') + currency
                           + QStringLiteral("  →  ") + GlobalMoneyRuntime::format(previewReceived(), targetCurrency)
                           + QLatin1Char(' ') + targetCurrency);
    } else {
        m_rateNote->setText(format::isolateNumbers(rateNote(currency, lang(), m_state.usdRate, m_state.tomanPerUsd)));
        const std::pair<QPushButton *, Kind> kinds[] = {{m_incomeButton, Kind::Income},
                                                        {m_expenseButton, Kind::Expense},
                                                        {m_capitalButton, Kind::OwnerCapital},
                                                        {m_drawingButton, Kind::OwnerDrawing}};
        for (const auto &[button, kind] : kinds) {
            const bool in = kind == Kind::Income || kind == Kind::OwnerCapital;
            // Also puts back the checked state that Qt has just toggled on the clicked button.
            button->setChecked(kind == m_kind);
            button->setStyleSheet(segmentStyle(kind == m_kind, in ? ZeltoColors::green : kRed));
        }
        // Where the movement lands in the books, said before it is saved.
        static const QString notes[] = {
            ZELTO_I18N("داهاتێکی ترە و دەچێتە قازانج و زیانەوە."),
            ZELTO_I18N("خەرجییەکی ترە و دەچێتە قازانج و زیانەوە."),
            ZELTO_I18N("پارەی خاوەنە و دەچێتە سەرمایەی خاوەنەوە، نەک قازانج."),
            ZELTO_I18N("پارەی خاوەنە کە دەبرێتەوە؛ لە سەرمایەی خاوەن کەم دەبێتەوە، نەک خەرجی."),
        };
        // Kind's number is the index, so the notes must stay in the order of the enum. tr_ is
        // applied at each refresh, not when the static array is built.
        m_kindNote->setText(tr_(notes[int(m_kind)]));
        m_save->setStyleSheet(buttonStyle(incoming() ? ZeltoColors::green : kRed));
    }
}

// Also called by fundWallet before the sheet opens, to start it on owner capital. A transfer
// ignores the kind.
void WalletMovementSheet::chooseKind(Kind kind)
{
    m_kind = kind;
    refresh();
}

void WalletMovementSheet::save()
{
    // The button stays disabled while a write runs, so a second call during that time is dropped
    // and cannot post twice.
    if (!m_save->isEnabled())
        return;
    const QString language = lang();
    const double amount = readAmount(m_amount->text());
    // Written as !(amount > 0) so that blank, unreadable, negative and NaN input are all refused.
    // The m_transfer test comes before the title is touched because that field exists in movement
    // mode only.
    if (!(amount > 0) || (!m_transfer && m_title->text().trimmed().isEmpty()) || (m_transfer && m_source == m_target)) {
        showMessage(l(language, kIncomplete));
        return;
    }
    const double balance = m_state.walletBalances.value(m_source, 0);
    // Only money leaving the source is limited. The 0.001 allows for floating-point remainders:
    // against a balance of 100, 100.0005 passes and 100.01 is refused.
    if ((m_transfer || !incoming()) && amount > balance + 0.001) {
        showMessage(l(language, kShortBalance));
        return;
    }
    const WalletAccount *source = wallet(m_source);
    double rate = 0;
    if (m_transfer) {
        // Both rates are tested here because a transfer sends them as typed; a plain movement
        // takes its rate from the settings or the money runtime.
        if (!(readAmount(m_sourceRate->text()) > 0) || !(readAmount(m_targetRate->text()) > 0)) {
            showMessage(l(language, kFxRates));
            return;
        }
    } else {
        rate = suggestedRate(source ? source->currency : QString(), m_state.tomanPerUsd, m_state.usdRate);
        if (!(rate > 0)) {
            showMessage(l(language, kNoRate));
            return;
        }
    }
    QPointer<WalletMovementSheet> guard(this);
    // Locked before the write and unlocked only on failure; after success the sheet closes with
    // the button still off.
    m_save->setEnabled(false);
    try {
        if (m_transfer) {
            // A transfer is one database call with the source's size as a positive amount; the
            // movement below carries its direction in the sign.
            m_state.database.transferWalletBalanceFlexible(actorName(m_state.ownerName), amount, readAmount(m_sourceRate->text()),
                                                           m_source, m_note->toPlainText(), readAmount(m_targetRate->text()),
                                                           m_target);
        } else {
            // Indexed by Kind like the notes in refresh: a new kind needs an entry in both, at the
            // same position.
            const QString types[] = {QStringLiteral("income"), QStringLiteral("expense"), owner_money::capitalType,
                                     owner_money::drawingType};
            // An expense of 20 is handed over as -20, in the wallet's own currency, with the rate
            // beside it.
            m_state.database.postWalletTransaction(incoming() ? amount : -amount, source->currency, rate, m_note->toPlainText(),
                                                   m_title->text(), types[int(m_kind)], m_source);
        }
    } catch (const std::exception &error) {
        // If the sheet went away during the failed call, neither the message bar nor the button
        // may be touched.
        if (!guard)
            return;
        showMessage(ZeltoServiceMessages::shown(error));
        m_save->setEnabled(true);
        return;
    }
    if (guard)
        closeAfterWrite();
}

// ---- NewWalletSheet ----

NewWalletSheet::NewWalletSheet(AppState &state, QWidget *parent)
    : WalletSheet(state, l(state.language(), kNewTitle), l(state.language(), kNewSubtitle), parent)
    , m_currencies(walletCurrencies(state.language(), state.countryCode, state.wallets))
{
    setObjectName(QStringLiteral("newWalletSheet"));
    const QString language = lang();
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    // walletCurrencies lists the local currency whenever there is one. If it is blank, the first
    // entry is USD, because the sort ranks USD ahead of the rest.
    m_chosen = m_currencies.contains(local) ? local : m_currencies.value(0);
    m_name = addField("walletNameField", l(language, kNameField), l(language, kNameHint));
    m_kind = addChoice("walletKindChoice", l(language, kKindChoice));
    // The translated word is for the eye; the item data keeps the preset word that save sends to
    // the database.
    for (const QString &kind : walletKindPresets(state.countryCode))
        m_kind->addItem(ZeltoStoredWords::text(kind), kind);
    m_currency = addChoice("walletCurrencyChoice", l(language, kCurrencyChoice));
    for (const QString &code : m_currencies)
        m_currency->addItem(format::currencyChoiceText(format::currencyNativeLabel(code, language), code), code);
    // CUSTOM is a marker, not a currency code. Choosing it only sets m_custom, and m_chosen keeps
    // the last listed code.
    m_currency->addItem(l(language, kCustomEntry), QStringLiteral("CUSTOM"));
    m_currency->setCurrentIndex(std::max(0, m_currency->findData(m_chosen)));
    connect(m_currency, &QComboBox::activated, this, [this](int index) {
        const QString value = m_currency->itemData(index).toString();
        m_custom = value == QLatin1String("CUSTOM");
        if (!m_custom)
            m_chosen = value;
        refresh();
    });

    m_customBox = new QWidget;
    auto *customLayout = new QVBoxLayout(m_customBox);
    customLayout->setContentsMargins(0, 0, 0, 0);
    customLayout->addWidget(new QLabel(l(language, kCodeField)));
    m_customCode = new QLineEdit;
    m_customCode->setObjectName(QStringLiteral("customCurrencyField"));
    m_customCode->setPlaceholderText(QStringLiteral("EUR / GBP / SAR / AED"));
    m_customCode->setMaxLength(8);
    m_customCode->setLayoutDirection(Qt::LeftToRight);
    // textEdited is not sent for setText, so writing the capitals back does not loop. setText
    // moves the cursor to the end, hence the saved position: without it, a letter inserted in the
    // middle of a code would send the cursor to the end.
    connect(m_customCode, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_customCode->cursorPosition();
        m_customCode->setText(text.toUpper());
        m_customCode->setCursorPosition(cursor);
    });
    connect(m_customCode, &QLineEdit::textChanged, this, &NewWalletSheet::refresh);
    customLayout->addWidget(m_customCode);
    m_body->addWidget(m_customBox);

    m_rateBox = new QWidget;
    auto *rateLayout = new QVBoxLayout(m_rateBox);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    m_rateLabel = new QLabel;
    m_rateLabel->setObjectName(QStringLiteral("walletRateLabel"));
    rateLayout->addWidget(m_rateLabel);
    m_rate = new QLineEdit;
    m_rate->setObjectName(QStringLiteral("walletRateField"));
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_rate, &QLineEdit::textChanged, this, &NewWalletSheet::refresh);
    rateLayout->addWidget(m_rate);
    auto *hint = new QLabel(l(language, kRateHint));
    hint->setWordWrap(true);
    mutedInk(hint);
    rateLayout->addWidget(hint);
    m_body->addWidget(m_rateBox);

    m_opening = addField("openingBalanceField", l(language, kOpeningField), {}, {}, &m_openingSuffix);
    // Starts at 0 so the sheet can be saved without an opening balance; a blank field reads as 0
    // too.
    m_opening->setText(QStringLiteral("0"));
    m_info = new QLabel;
    m_info->setObjectName(QStringLiteral("walletInfoLine"));
    m_info->setWordWrap(true);
    m_body->addWidget(m_info);
    auto *create = addButton("createWalletButton", l(language, kCreateButton), ZeltoColors::accent);
    icons::setButtonIcon(create, icons::glyph::add, Qt::white, 20);
    connect(create, &QPushButton::clicked, this, &NewWalletSheet::save);
    m_body->addStretch(1);
    // Last, because refresh writes to the rate label, the suffix and the info line, and reads the
    // rate field.
    refresh();
}

QString NewWalletSheet::code() const
{
    return m_custom ? m_customCode->text().trimmed().toUpper() : m_chosen;
}

// A known rate wins over the typed one. Text left in the rate field after switching from a code
// without a rate to one that has a rate is therefore ignored while its box is hidden.
double NewWalletSheet::shownRate() const
{
    const double suggested = suggestedRate(code(), m_state.tomanPerUsd, m_state.usdRate);
    return suggested > 0 ? suggested : readAmount(m_rate->text());
}

void NewWalletSheet::refresh()
{
    const QString language = lang();
    const QString c = code();
    m_customBox->setVisible(m_custom);
    // No code yet means nothing to ask a rate for. While a custom code is being typed this is
    // worked out again at each letter, so the box can appear and disappear.
    const bool unknownRate = !c.isEmpty() && !(suggestedRate(c, m_state.tomanPerUsd, m_state.usdRate) > 0);
    m_rateBox->setVisible(unknownRate);
    m_rateLabel->setText(format::isolateNumbers(l(language, QStringLiteral("نرخی 1 ") + c + QStringLiteral(" بەرامبەر دراوی بنەڕەت"),
                           QStringLiteral("سعر 1 ") + c + QStringLiteral(" مقابل عملة الأساس"),
                           QStringLiteral("نرخ 1 ") + c + QStringLiteral(" نسبت به ارز پایه"),
                           QStringLiteral("Base-ledger rate for 1 ") + c, QStringLiteral("1 ") + c + QStringLiteral(" için temel kur"))));
    m_openingSuffix->setText(c);
    const double rate = shownRate();
    m_info->setText(format::isolateNumbers(
        l(language, kCountryWord) + QStringLiteral(": ") + format::isolated(m_state.countryCode) + QStringLiteral(" • ")
        + l(language, kCurrencyWord) + QStringLiteral(": ") + (c.isEmpty() ? QStringLiteral("—") : c) + QStringLiteral(" • FX: ") + (rate > 0 ? format::money(rate) : QStringLiteral("—"))));
}

void NewWalletSheet::save()
{
    // Three to five capital Latin letters: EUR and TOMAN pass, US and EURO5 do not. The field
    // itself takes up to 8 characters, so longer codes are caught here.
    static const QRegularExpression codePattern(QStringLiteral("^[A-Z]{3,5}$"));
    const QString name = m_name->text().trimmed();
    const QString c = code();
    const double opening = readAmount(m_opening->text());
    const double rate = shownRate();
    // shownRate covers both cases, so one test catches a missing rate whether it was due from the
    // settings or from the user.
    if (name.isEmpty() || !codePattern.match(c).hasMatch() || !(rate > 0)) {
        showMessage(l(lang(), kNewWalletMessage));
        return;
    }
    QPointer<NewWalletSheet> guard(this);
    try {
        m_state.database.addWallet(c, m_kind->currentData().toString(), name, opening, rate);
    } catch (const std::exception &error) {
        if (guard)
            showMessage(ZeltoServiceMessages::shown(error));
        return;
    }
    if (guard)
        closeAfterWrite();
}

// ---- ManualMovementEditSheet ----

ManualMovementEditSheet::ManualMovementEditSheet(AppState &state, const WalletTransaction &movement, QWidget *parent)
    : WalletSheet(state, tr_(QStringLiteral("دەستکاریکردنی مامەڵە")),
                  tr_(QStringLiteral("گۆڕانکارییەکە لە Audit پارێزراو دەبێت و Ledger و باڵانسەکان خۆکارانە نوێ دەبنەوە.")), parent)
    , m_movement(movement)
    , m_wallets(WalletMovementSheet::offeredWallets(state.wallets))
{
    setObjectName(QStringLiteral("manualMovementEditSheet"));
    // Starts on the movement's own wallet. If that one is no longer offered, the first offered
    // wallet stands in, and save treats it as a change of wallet. 0 means no wallet at all, and
    // save stops on it without writing.
    m_walletId = m_wallets.isEmpty() ? 0 : *m_wallets.first().id;
    for (const WalletAccount &w : m_wallets)
        if (*w.id == movement.walletId)
            m_walletId = movement.walletId;
    // The signed amount is split in two: the direction lives in m_income, and the amount field
    // holds the size only. An amount of 0 counts as incoming.
    m_income = movement.amount >= 0;
    m_walletChoice = addChoice("editWalletChoice", tr_(QStringLiteral("صندوق")));
    for (const WalletAccount &w : m_wallets)
        m_walletChoice->addItem(ZeltoStoredWords::walletText(w.name, w.currency), *w.id);
    m_walletChoice->setCurrentIndex(std::max(0, m_walletChoice->findData(m_walletId)));
    connect(m_walletChoice, &QComboBox::activated, this, [this](int index) {
        m_walletId = m_walletChoice->itemData(index).toLongLong();
        refreshSuffix();
    });
    auto [in, out] = addSwitch("directionSwitch", tr_(QStringLiteral("پارەی هاتوو")), tr_(QStringLiteral("پارەی دەرچوو")));
    // in and out are structured bindings, so they are copied into the lambda by name. The lambda
    // itself is copied into both click handlers, and each handler changes m_income before
    // painting.
    const auto paint = [this, in = in, out = out] {
        in->setChecked(m_income);
        out->setChecked(!m_income);
        in->setStyleSheet(segmentStyle(m_income, ZeltoColors::green));
        out->setStyleSheet(segmentStyle(!m_income, kRed));
    };
    connect(in, &QPushButton::clicked, this, [this, paint] {
        m_income = true;
        paint();
    });
    connect(out, &QPushButton::clicked, this, [this, paint] {
        m_income = false;
        paint();
    });
    paint();
    m_amount = addField("editAmountField", tr_(QStringLiteral("بڕ")), {}, {}, &m_suffix);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setText(editAmountText(movement));
    m_title = addField("editTitleField", tr_(QStringLiteral("ناونیشانی مامەڵە")));
    m_title->setText(movement.title);
    m_note = addNote("editNoteField", tr_(QStringLiteral("تێبینی (ئیختیاری)")));
    m_note->setPlainText(movement.note);
    m_reason = addNote("editReasonField", tr_(QStringLiteral("هۆکاری دەستکاری *")));
    auto *save = addButton("saveEditButton", tr_(QStringLiteral("پاشەکەوتکردنی دەستکاری")), ZeltoColors::accent);
    connect(save, &QPushButton::clicked, this, &ManualMovementEditSheet::save);
    m_body->addStretch(1);
    refreshSuffix();
}

void ManualMovementEditSheet::refreshSuffix()
{
    for (const WalletAccount &w : m_wallets)
        if (*w.id == m_walletId)
            m_suffix->setText(format::currencyCompactLabel(w.currency));
}

void ManualMovementEditSheet::save()
{
    const double amount = readAmount(m_amount->text());
    const QString title = m_title->text().trimmed();
    const QString reason = m_reason->toPlainText().trimmed();
    // The reason is demanded even when only the title changes, as it goes with the edit to the
    // database.
    if (!(amount > 0) || title.isEmpty() || reason.isEmpty()) {
        showMessage(tr_(QStringLiteral("بڕ، ناونیشان و هۆکاری دەستکاری پێویستن.")));
        return;
    }
    const WalletAccount *chosen = nullptr;
    for (const WalletAccount &w : m_wallets)
        if (*w.id == m_walletId)
            chosen = &w;
    if (!chosen)
        return;
    const QString currency = chosen->currency;
    // An edit in the same wallet keeps the rate the movement was made with: one posted at 1310
    // stays at 1310 when today's rate is 1400, so correcting a title does not shift its base
    // value. A change of wallet takes the settings' rate, even between two wallets of one
    // currency.
    const bool sameWallet = m_walletId == m_movement.walletId && currency == m_movement.currency;
    const double rate = sameWallet ? m_movement.exchangeRate
                                   : format::baseRateForCurrency(currency, m_state.tomanPerUsd, m_state.usdRate);
    if (!(rate > 0)) {
        showMessage(tr_(QStringLiteral("نرخی دراو دروست نییە.")));
        return;
    }
    QPointer<ManualMovementEditSheet> guard(this);
    try {
        // The amount goes as a positive size with m_income beside it, unlike a new movement, which
        // is signed. A refusal by the database arrives as an exception and leaves the sheet open
        // with the typed text.
        m_state.database.updateManualWalletTransaction(amount, currency, rate, m_movement.id.value_or(0), m_income,
                                                       m_note->toPlainText(), reason, title, m_walletId);
    } catch (const std::exception &error) {
        if (guard)
            showMessage(tr_(QStringLiteral("دەستکاری سەرکەوتوو نەبوو")) + QStringLiteral(": ") + ZeltoServiceMessages::shown(error));
        return;
    }
    if (guard)
        closeAfterWrite();
}

// ---- DeleteMovementDialog ----

DeleteMovementDialog::DeleteMovementDialog(AppState &state, QWidget *parent)
    : WalletSheet(state, tr_(QStringLiteral("سڕینەوەی مامەڵە")),
                  tr_(QStringLiteral("مامەڵەکە لە صندوق و Ledger لادەبرێت، بەڵام وێنەی پێش سڕینەوە لە Audit دەمێنێتەوە.")), parent)
{
    // Accepting this dialog deletes nothing: the deletion is left to the caller, which can read
    // reason() once the dialog is accepted.
    setObjectName(QStringLiteral("deleteMovementDialog"));
    m_reason = addNote("deleteReasonField", tr_(QStringLiteral("هۆکاری سڕینەوە *")));
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(tr_(QStringLiteral("پاشگەزبوونەوە")));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *remove = new QPushButton(tr_(QStringLiteral("سڕینەوە")));
    remove->setObjectName(QStringLiteral("confirm"));
    remove->setStyleSheet(buttonStyle(kRed));
    // Accepting needs a reason that is more than blanks; without one the dialog stays open and
    // shows the message.
    connect(remove, &QPushButton::clicked, this, [this] {
        if (reason().isEmpty()) {
            showMessage(tr_(QStringLiteral("هۆکاری سڕینەوە پێویستە.")));
            return;
        }
        accept();
    });
    row->addWidget(cancel);
    row->addWidget(remove);
    m_body->addLayout(row);
    m_reason->setFocus();
    resize(520, 360);
}

QString DeleteMovementDialog::reason() const
{
    return m_reason->toPlainText().trimmed();
}

// ---- WalletAdjustmentSheet ----

WalletAdjustmentSheet::WalletAdjustmentSheet(AppState &state, const WalletTransaction &movement, const WalletAccount &wallet,
                                             QWidget *parent)
    : WalletSheet(state, l(state.language(), kAdjustTitle), l(state.language(), kAdjustLine), parent)
    , m_movement(movement)
    , m_wallet(wallet)
{
    setObjectName(QStringLiteral("walletAdjustmentSheet"));
    const QString language = lang();
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("adjustWalletBox"));
    box->setStyleSheet(QStringLiteral("QFrame#adjustWalletBox { border: 1px solid %1; border-radius: 14px; }")
                           .arg(tinted(ZeltoColors::accent, 0.5).name(QColor::HexArgb)));
    auto *boxLayout = new QVBoxLayout(box);
    // Name and title are repaired for display here; m_movement stays as it was passed in, so save
    // has to repair the title once more.
    auto *walletLine = new QLabel(ZeltoStoredWords::walletText(cleanWalletText(wallet.name), wallet.currency));
    walletLine->setObjectName(QStringLiteral("adjustWalletLine"));
    walletLine->setWordWrap(true);
    boxLayout->addWidget(walletLine);
    auto *titleLine = new QLabel(ZeltoStoredWords::text(cleanWalletText(movement.title)));
    titleLine->setObjectName(QStringLiteral("adjustMovementTitle"));
    titleLine->setWordWrap(true);
    boxLayout->addWidget(titleLine);
    m_body->addWidget(box);
    auto [up, down] = addSwitch("adjustDirection", l(language, kIncrease), l(language, kDecrease));
    m_amount = addField("adjustAmountField", l(language, kAdjustAmount), {}, wallet.currency);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_reason = addNote("adjustReasonField", l(language, kReasonStar));
    m_note = addNote("adjustNoteField", l(language, kNoteWord));
    m_post = addButton("postAdjustmentButton", l(language, kPostAdjustment), ZeltoColors::green);
    // Defined after m_post exists because it also recolours that button: green for an increase,
    // orange for a decrease.
    const auto paint = [this, up = up, down = down] {
        up->setChecked(m_increase);
        down->setChecked(!m_increase);
        up->setStyleSheet(segmentStyle(m_increase, ZeltoColors::green));
        down->setStyleSheet(segmentStyle(!m_increase, ZeltoColors::orange));
        m_post->setStyleSheet(buttonStyle(m_increase ? ZeltoColors::green : ZeltoColors::orange));
    };
    connect(up, &QPushButton::clicked, this, [this, paint] {
        m_increase = true;
        paint();
    });
    connect(down, &QPushButton::clicked, this, [this, paint] {
        m_increase = false;
        paint();
    });
    paint();
    connect(m_post, &QPushButton::clicked, this, &WalletAdjustmentSheet::save);
    m_body->addStretch(1);
}

void WalletAdjustmentSheet::save()
{
    const double amount = readAmount(m_amount->text());
    const QString reason = m_reason->toPlainText();
    if (!(amount > 0) || reason.trimmed().isEmpty()) {
        showMessage(l(lang(), kAmountReason));
        return;
    }
    // An adjustment is a new posting, so today's suggested rate comes first; the source movement's
    // rate serves only when none is known.
    const double suggested = suggestedRate(m_wallet.currency, m_state.tomanPerUsd, m_state.usdRate);
    const double rate = suggested > 0 ? suggested : m_movement.exchangeRate;
    const double change = m_increase ? amount : -amount;
    // The source movement is not changed, so its id is carried in the note: "till count" for
    // movement 42 becomes "till count • Source WT-42".
    const QString note = m_note->toPlainText().trimmed() + QStringLiteral(" • Source WT-") + QString::number(m_movement.id.value_or(0));
    QPointer<WalletAdjustmentSheet> guard(this);
    try {
        m_state.database.postWalletAdjustment(actorName(m_state.ownerName), m_wallet.currency, rate, change, note, reason,
                                              QStringLiteral("Adjustment • ") + cleanWalletText(m_movement.title),
                                              m_wallet.id.value_or(0));
    } catch (const std::exception &error) {
        if (guard)
            showMessage(ZeltoServiceMessages::shown(error));
        return;
    }
    if (guard)
        closeAfterWrite();
}

// ---- WalletOpeningSheet ----

namespace {

QString amountText(double value)
{
    // Zero gives a blank field, ready for typing. The pattern cuts only a final ".0": 250000.0
    // becomes 250000, while 10.05 and 2.5 stay whole.
    return value == 0 ? QString() : core::shortestNumberText(value).remove(QRegularExpression(QStringLiteral("\\.0$")));
}

} // namespace

WalletOpeningSheet::WalletOpeningSheet(AppState &state, std::optional<qint64> walletId, QWidget *parent)
    : WalletSheet(state, tr_(QStringLiteral("باڵانسی سەرەتای صندوق")),
                  tr_(QStringLiteral("ئەو پارەیەی لە ڕۆژی دەستپێکدا لە صندوقەکەدا بووە؛ دەچێتە سەرمایەی سەرەتاوە، نەک قازانج.")),
                  parent)
    , m_wallets(WalletMovementSheet::offeredWallets(state.wallets))
{
    setObjectName(QStringLiteral("walletOpeningSheet"));
    if (!m_wallets.isEmpty())
        m_chosen = *m_wallets.first().id;
    for (const WalletAccount &w : m_wallets)
        if (walletId && w.id == walletId)
            m_chosen = *w.id;
    m_choice = addChoice("openingWallet", l(lang(), kWalletCashbox));
    for (const WalletAccount &w : m_wallets)
        m_choice->addItem(walletEntry(w), *w.id);
    connect(m_choice, &QComboBox::activated, this, [this](int index) { choose(m_choice->itemData(index).toLongLong()); });
    m_amount = addField("openingAmountField", l(lang(), kOpeningField), {}, {}, &m_amountSuffix);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_balanceLine = new QLabel;
    m_balanceLine->setObjectName(QStringLiteral("openingBalanceLine"));
    m_balanceLine->setWordWrap(true);
    mutedInk(m_balanceLine);
    m_body->addWidget(m_balanceLine);
    m_rateBox = new QWidget;
    auto *rateLayout = new QVBoxLayout(m_rateBox);
    rateLayout->setContentsMargins(0, 0, 0, 0);
    auto *rateLabel = new QLabel(tr_(QStringLiteral("نرخی ئاڵوگۆڕی ڕۆژی دەستپێک")));
    rateLabel->setObjectName(QStringLiteral("openingRateLabel"));
    rateLayout->addWidget(rateLabel);
    m_rate = new QLineEdit;
    m_rate->setObjectName(QStringLiteral("openingRateField"));
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    rateLayout->addWidget(m_rate);
    m_body->addWidget(m_rateBox);
    auto *lockNote = new QLabel(tr_(QStringLiteral("تا ماوەیەکی داخراو نەیگرتبێتەوە دەتوانیت ڕاستی بکەیتەوە.")));
    lockNote->setObjectName(QStringLiteral("openingLockNote"));
    lockNote->setWordWrap(true);
    mutedInk(lockNote);
    m_body->addWidget(lockNote);
    m_save = addButton("saveOpeningButton", tr_(QStringLiteral("پاشەکەوتکردنی باڵانسی سەرەتا")), ZeltoColors::green);
    icons::setButtonIcon(m_save, 0xe161, Qt::white, 20);
    connect(m_save, &QPushButton::clicked, this, &WalletOpeningSheet::save);
    m_body->addStretch(1);
    // Fills amount, rate, balance line and suffix for the starting wallet, so it has to follow the
    // building of all of them.
    choose(m_chosen);
}

const WalletAccount *WalletOpeningSheet::chosen() const
{
    for (const WalletAccount &w : m_wallets)
        if (w.id == m_chosen)
            return &w;
    return nullptr;
}

// Shows the stored opening of the wallet and drops whatever amount was typed for the one before.
// The amount and rate fields are filled nowhere else, so the constructor and the choice box both
// come through here.
void WalletOpeningSheet::choose(qint64 walletId)
{
    m_chosen = walletId;
    m_choice->setCurrentIndex(std::max(0, m_choice->findData(m_chosen)));
    const WalletAccount *wallet = chosen();
    m_amount->setText(wallet ? amountText(wallet->openingBalance) : QString());
    // An opening in the base currency needs no rate, so the box is hidden; the rate field may keep
    // an older text, which save does not read.
    const bool base = !wallet || wallet->currency == GlobalMoneyRuntime::baseCurrency();
    m_rateBox->setVisible(!base);
    // With today's rate at 1310, a stored opening of 500 made at 1300 shows 1300, while an opening
    // of 0 shows 1310.
    if (wallet && !base) {
        const double suggested = suggestedRate(wallet->currency, m_state.tomanPerUsd, m_state.usdRate);
        // A stored opening keeps its own rate; a new one starts from today's.
        m_rate->setText(rateText(wallet->openingBalance != 0 && wallet->openingExchangeRate > 0 ? wallet->openingExchangeRate
                                                                                              : suggested));
    }
    refresh();
}

void WalletOpeningSheet::refresh()
{
    const WalletAccount *wallet = chosen();
    const QString currency = wallet ? wallet->currency : QString();
    m_amountSuffix->setText(currency);
    const double balance = wallet ? m_state.walletBalances.value(*wallet->id, 0) : 0;
    m_balanceLine->setText(format::isolateNumbers(l(lang(), kBalance) + QStringLiteral(": ")
                                                  + GlobalMoneyRuntime::format(balance, currency) + QLatin1Char(' ') + currency));
}

void WalletOpeningSheet::save()
{
    if (!m_save->isEnabled())
        return;
    const WalletAccount *wallet = chosen();
    // Uses typedAmount, not readAmount, so that unreadable text is refused while a blank field
    // passes as 0. An opening of 0 can therefore be saved, unlike a movement of 0.
    const std::optional<double> amount = typedAmount(m_amount->text());
    // isVisibleTo asks whether the box itself was hidden, whatever the state of the sheet;
    // isVisible would also be false while the sheet is not on screen and would turn a foreign rate
    // into 1.
    const double rate = m_rateBox->isVisibleTo(this) ? readAmount(m_rate->text()) : 1.0;
    if (!wallet || !amount || !(rate > 0)) {
        showMessage(l(lang(), kIncomplete));
        return;
    }
    QPointer<WalletOpeningSheet> guard(this);
    m_save->setEnabled(false);
    try {
        owner_money::setWalletOpeningBalance(m_state.database, *wallet->id, *amount, rate, actorName(m_state.ownerName));
    } catch (const std::exception &error) {
        if (!guard)
            return;
        // The prefix is how a locked period is told apart from other failures. It is compared with
        // the raw text of the exception, before any rewording for the user, and leads to the
        // advice to add the money as owner capital.
        const QString raw = QString::fromUtf8(error.what());
        showMessage(raw.startsWith(QLatin1String("ACCOUNTING_PERIOD_LOCKED:"))
                        ? tr_(QStringLiteral("ماوەیەکی داخراو باڵانسی سەرەتا دەگرێتەوە؛ پارە وەک سەرمایەی خاوەن زیاد بکە."))
                        : ZeltoServiceMessages::forPerson(error));
        m_save->setEnabled(true);
        return;
    }
    if (guard)
        closeAfterWrite();
}

// Returns true only when the opened sheet was accepted; an unknown id or a cancelled sheet gives
// false.
bool fundWallet(AppState &state, qint64 walletId, QWidget *parent)
{
    const WalletAccount *wallet = nullptr;
    for (const WalletAccount &w : state.wallets)
        if (w.id == walletId)
            wallet = &w;
    if (!wallet)
        return false;
    // A wallet counts as used if its balance is further from 0 than 0.000001 or a loaded movement
    // names it. The second test matters for a wallet whose movements cancel out, such as +50 and
    // -50.
    bool moved = std::abs(state.walletBalances.value(walletId, 0)) > 0.000001;
    for (const WalletTransaction &movement : state.walletTransactions)
        moved = moved || movement.walletId == walletId;
    // An untouched wallet gets its first money as an opening balance. One with movements or an
    // opening already set gets an owner capital movement instead, so the opening is not rewritten
    // afterwards.
    if (!moved && wallet->openingBalance == 0) {
        WalletOpeningSheet sheet(state, walletId, parent);
        return sheet.exec() == QDialog::Accepted;
    }
    WalletMovementSheet sheet(state, false, walletId, parent);
    // The kind is set before exec, so the sheet opens on owner capital; the user can still pick
    // another one.
    sheet.chooseKind(WalletMovementSheet::Kind::OwnerCapital);
    return sheet.exec() == QDialog::Accepted;
}

} // namespace wallet_sheets
