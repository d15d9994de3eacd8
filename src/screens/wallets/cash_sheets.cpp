/*
 * Two wallet sheets: one compares a cashbox's recorded balance with the cash counted by hand, the
 * other exchanges money between cash wallets of different currencies. Both keep the chosen wallet
 * ids as their state and rework their labels from those ids, the typed amount and AppState in
 * refresh(), after a choice or a change of amount. The reconciliation sheet only decides whether
 * posting is allowed and then accepts, leaving its raw texts to be read through accessors; the
 * exchange sheet writes to the database itself. Both constructors need a non-empty list of wallets
 * with ids, so cashboxes() or eligible() has to be applied and its result tested first.
 */
#include "screens/wallets/wallet_sheets.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/wallets/wallet_rules.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/message_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace wallet_rules;

namespace wallet_sheets {

namespace {

// Marks a shortage, when less cash was counted than the system has recorded.
const QColor kRed{0xFF, 0x62, 0x6B};

// The wordings in each of these tables stand in the order Kurdish, Arabic, Persian, English,
// Turkish, and l() picks one by language. A new table must keep that order, or a reader gets
// another language's text.
constexpr Texts kReconcileTitle{u"ڕەبط و ڕێکخستنی قاسە و صندوق", u"مطابقة وتسوية الصندوق", u"تطبیق و تسویه صندوق",
                                u"Cashbox reconciliation", u"Kasa mutabakatı"};
constexpr Texts kReconcileLine{u"باڵانسی سیستەم بە پارەی ڕاستەقینەی قاسە بەراورد بکە.", u"قارن رصيد النظام بالنقد الفعلي في الصندوق.",
                               u"مانده سیستم را با وجه نقد واقعی تطبیق دهید.", u"Compare the system balance with the physical cash count.",
                               u"Sistem bakiyesini kasadaki gerçek nakitle karşılaştırın."};
constexpr Texts kCashbox{u"صندوق", u"الصندوق", u"صندوق", u"Cashbox", u"Kasa"};
constexpr Texts kSystemBalance{u"باڵانسی سیستەم", u"رصيد النظام", u"مانده سیستم", u"System balance", u"Sistem bakiyesi"};
constexpr Texts kPhysicalCount{u"پارەی ڕاستەقینەی ناو قاسە", u"النقد الفعلي في الصندوق", u"وجه نقد واقعی صندوق",
                               u"Physical cash count", u"Kasadaki gerçek nakit"};
constexpr Texts kVariance{u"جیاوازی / Variance", u"الفرق", u"اختلاف", u"Variance", u"Fark"};
constexpr Texts kReasonNote{u"هۆکار / تێبینی", u"السبب / ملاحظة", u"دلیل / یادداشت", u"Reason / note", u"Neden / not"};
constexpr Texts kConfirmHint{u"بۆ پشتڕاستکردنەوە ئەم دەقە بنووسە.", u"اكتب هذا النص للتأكيد.", u"برای تأیید این متن را بنویسید.",
                             u"Type this text to confirm.", u"Onaylamak için bu metni yazın."};
constexpr Texts kFootnote{u"تەنها جیاوازییەکە وەک Adjustment تۆمار دەبێت؛ مێژوو و Audit trail دەمێنن.",
                          u"يتم تسجيل الفرق فقط كتسوية مع الحفاظ على سجل التدقيق.",
                          u"فقط اختلاف بهعنوان تعدیل ثبت میشود و سابقه حسابرسی حفظ میگردد.",
                          u"Only the variance is posted as an adjustment; the audit trail remains intact.",
                          u"Yalnızca fark düzeltme olarak kaydedilir; denetim izi korunur."};
constexpr Texts kPostReconciliation{u"تۆمارکردنی ڕێکخستن", u"تسجيل التسوية", u"ثبت تسویه", u"Post reconciliation",
                                    u"Mutabakatı kaydet"};

// The phrase carries the wallet id, so wallet 7 asks for "RECONCILE 7" and a phrase typed for one
// cashbox does not confirm another. It is not translated, as the typed text is compared with it
// directly.
QString confirmationFor(qint64 id)
{
    return QStringLiteral("RECONCILE ") + QString::number(id);
}

} // namespace

// The count as typed, or nothing when it does not read as a number. The prefilled count is written
// with the money runtime's separators, so those are read too.
std::optional<double> parsedCount(const QString &text)
{
    QString plain = text;
    const QString grouping = GlobalMoneyRuntime::groupingSeparator();
    const QString decimal = GlobalMoneyRuntime::decimalSeparator();
    if (!grouping.isEmpty() && grouping != QLatin1String(","))
        plain.remove(grouping);
    if (!decimal.isEmpty() && decimal != QLatin1String("."))
        plain.replace(decimal, QStringLiteral("."));
    // Commas still present at this point can only be grouping, since a decimal comma has already
    // become a point.
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// ---- CashboxReconciliationSheet ----

QList<WalletAccount> CashboxReconciliationSheet::cashboxes(const QList<WalletAccount> &wallets)
{
    // Keeps active wallets of kind "cash", ignoring case and outer spaces in the kind. The id test
    // comes first because the sheet dereferences the id of every wallet it is given.
    QList<WalletAccount> found;
    for (const WalletAccount &wallet : wallets)
        if (wallet.id && wallet.isActive && wallet.kind.trimmed().toLower() == QLatin1String("cash"))
            found << wallet;
    return found;
}

// Builds the widgets and then calls choose() once to fill them. That call has to stay last, since
// it reaches refresh(), which writes to the labels, the suffix and the button.
CashboxReconciliationSheet::CashboxReconciliationSheet(AppState &state, const QList<WalletAccount> &cashboxes, qint64 chosenId,
                                                       QWidget *parent)
    : WalletSheet(state, l(state.language(), kReconcileTitle), l(state.language(), kReconcileLine), parent)
    , m_cashboxes(cashboxes)
{
    setObjectName(QStringLiteral("cashboxReconciliationSheet"));
    // The first cashbox is the default, and the requested id replaces it only when it is in the
    // list. With ids 3 and 7, a request for 9 opens on 3.
    m_chosen = *cashboxes.first().id;
    for (const WalletAccount &w : cashboxes)
        if (*w.id == chosenId)
            m_chosen = chosenId;
    const QString language = lang();
    m_choice = addChoice("cashboxChoice", l(language, kCashbox));
    for (const WalletAccount &w : cashboxes)
        m_choice->addItem(ZeltoStoredWords::walletText(w.name, w.currency), *w.id);
    m_choice->setCurrentIndex(m_choice->findData(m_chosen));
    // The activated signal comes only from the user's own pick. choose() can therefore set the
    // index itself without being called again.
    connect(m_choice, &QComboBox::activated, this, [this](int index) { choose(m_choice->itemData(index).toLongLong()); });
    m_body->addWidget(new QLabel(l(language, kSystemBalance)));
    m_system = new QLabel;
    m_system->setObjectName(QStringLiteral("systemBalance"));
    // Amount and currency code keep their left-to-right order even when the interface runs right
    // to left.
    m_system->setLayoutDirection(Qt::LeftToRight);
    m_system->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_body->addWidget(m_system);
    m_count = addField("countField", l(language, kPhysicalCount), {}, {}, &m_countSuffix);
    // The hint only suggests a keyboard and does not restrict the text, so parsedCount() still has
    // to cope with other characters.
    m_count->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_body->addWidget(new QLabel(l(language, kVariance)));
    m_variance = new QLabel;
    m_variance->setObjectName(QStringLiteral("varianceBox"));
    m_variance->setLayoutDirection(Qt::LeftToRight);
    m_variance->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_body->addWidget(m_variance);
    m_reason = addNote("reconcileReasonField", l(language, kReasonNote));
    m_confirmLabel = new QLabel;
    m_confirmLabel->setObjectName(QStringLiteral("confirmLabel"));
    m_confirmLabel->setLayoutDirection(Qt::LeftToRight);
    m_body->addWidget(m_confirmLabel);
    m_confirm = new QLineEdit;
    m_confirm->setObjectName(QStringLiteral("confirmField"));
    m_confirm->setPlaceholderText(l(language, kConfirmHint));
    m_confirm->setInputMethodHints(Qt::ImhUppercaseOnly);
    m_body->addWidget(m_confirm);
    auto *foot = new QLabel(l(language, kFootnote));
    foot->setWordWrap(true);
    foot->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoColors::muted.name()));
    m_body->addWidget(foot);
    m_post = addButton("postReconciliationButton", l(language, kPostReconciliation), ZeltoColors::accent);
    // The condition is tested again at the click, because a balance in AppState may have changed
    // since the button was last enabled.
    connect(m_post, &QPushButton::clicked, this, [this] {
        if (canPost())
            accept();
    });
    m_body->addStretch(1);
    // Count, reason and confirmation each take part in canPost(), so an edit to any of them has to
    // update the button.
    connect(m_count, &QLineEdit::textChanged, this, &CashboxReconciliationSheet::refresh);
    connect(m_reason, &QPlainTextEdit::textChanged, this, &CashboxReconciliationSheet::refresh);
    connect(m_confirm, &QLineEdit::textChanged, this, &CashboxReconciliationSheet::refresh);
    choose(m_chosen);
}

// Falls back to the first cashbox when the id is not found, which is why the list must never be
// empty.
const WalletAccount &CashboxReconciliationSheet::chosen() const
{
    for (const WalletAccount &w : m_cashboxes)
        if (*w.id == m_chosen)
            return w;
    return m_cashboxes.first();
}

// Switches the sheet to another cashbox. The count and the confirmation belong to one box and are
// reset, while the reason text is kept.
void CashboxReconciliationSheet::choose(qint64 walletId)
{
    m_chosen = walletId;
    m_choice->setCurrentIndex(m_choice->findData(walletId));
    const WalletAccount &w = chosen();
    // Both fields are silenced while they change, so refresh() does not run in between with the
    // new count beside the old confirmation. The single call at the end covers both.
    const QSignalBlocker countBlock(m_count);
    const QSignalBlocker confirmBlock(m_confirm);
    // The count starts from the recorded balance, with 0 for a wallet that has none, so the user
    // corrects a figure and need not type it from nothing.
    m_count->setText(GlobalMoneyRuntime::format(m_state.walletBalances.value(walletId, 0), w.currency));
    m_confirm->clear();
    refresh();
}

QString CashboxReconciliationSheet::countText() const
{
    return m_count->text();
}

QString CashboxReconciliationSheet::reasonText() const
{
    return m_reason->toPlainText();
}

QString CashboxReconciliationSheet::confirmationText() const
{
    return m_confirm->text();
}

// Decides whether the adjustment may be posted: a readable count that is not negative, a reason
// when there is a difference, and the exact phrase.
bool CashboxReconciliationSheet::canPost() const
{
    const double book = m_state.walletBalances.value(m_chosen, 0);
    const std::optional<double> typed = parsedCount(m_count->text());
    // A count that does not read would post nothing: the button stays off.
    if (!typed || *typed < 0)
        return false;
    const double variance = *typed - book;
    // A difference below 0.001 counts as none, which absorbs floating-point remainders. With 100
    // recorded, a count of 100 needs no reason, while 99.5 gives -0.5 and asks for at least 10
    // characters after trimming.
    if (std::abs(variance) >= 0.001 && m_reason->toPlainText().trimmed().size() < 10)
        return false;
    // Case and outer spaces are forgiven, so "reconcile 7" passes for wallet 7.
    return m_confirm->text().trimmed().toUpper() == confirmationFor(m_chosen);
}

void CashboxReconciliationSheet::refresh()
{
    const WalletAccount &w = chosen();
    const double book = m_state.walletBalances.value(m_chosen, 0);
    // An unreadable count is shown as no difference, so the box does not jump while a number is
    // half typed. canPost() parses the text for itself and still refuses it.
    const double counted = parsedCount(m_count->text()).value_or(book);
    const double variance = counted - book;
    m_system->setText(GlobalMoneyRuntime::format(book, w.currency) + QLatin1Char(' ') + w.currency);
    m_countSuffix->setText(w.currency);
    // Green for a match, blue for a surplus, red for a shortage, with the same 0.001 limit as
    // canPost() so that the colour and the demand for a reason agree.
    const QColor colour = std::abs(variance) < 0.001 ? ZeltoColors::green : variance > 0 ? ZeltoColors::blue : kRed;
    m_variance->setText((variance >= 0 ? QStringLiteral("+") : QString()) + GlobalMoneyRuntime::format(variance, w.currency)
                        + QLatin1Char(' ') + w.currency);
    m_variance->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 10px; font-weight: 700; }")
                                  .arg(colour.name(), tinted(colour, 0.12).name(QColor::HexArgb)));
    m_variance->setProperty("tone", colour.name());
    m_confirmLabel->setText(confirmationFor(m_chosen));
    m_post->setEnabled(canPost());
}

// ---- CashExchangeSheet ----

QList<WalletAccount> CashExchangeSheet::eligible(const QList<WalletAccount> &wallets, const QString &language)
{
    // The currencies on offer depend on the language, so the same wallets can give a different
    // list after a language change.
    const QStringList offered = format::commercialCurrenciesForLanguage(language);
    QList<WalletAccount> found;
    for (const WalletAccount &wallet : wallets)
        if (wallet.id && wallet.kind.trimmed().toLower() == QLatin1String("cash") && offered.contains(wallet.currency))
            found << wallet;
    return found;
}

// Tells whether an exchange is possible at all. One side must be USD and the other must not, so
// two USD wallets are not enough. When this holds, every wallet in the list has at least one
// possible partner.
bool CashExchangeSheet::enough(const QList<WalletAccount> &eligible)
{
    const bool usd = std::any_of(eligible.begin(), eligible.end(), [](const WalletAccount &w) { return w.currency == QLatin1String("USD"); });
    const bool other = std::any_of(eligible.begin(), eligible.end(), [](const WalletAccount &w) { return w.currency != QLatin1String("USD"); });
    return eligible.size() >= 2 && usd && other;
}

CashExchangeSheet::CashExchangeSheet(AppState &state, const QList<WalletAccount> &eligibleWallets, const QString &viewCurrency,
                                     QWidget *parent)
    : WalletSheet(state, tr_(QStringLiteral("ئاڵوگۆڕی دراو لە نێوان صندوقەکان")),
                  tr_(QStringLiteral("USD پلەی نێوان دراوەکانە؛ هەر دوو لایەن بە نرخی مێژوویی و FX reference تۆمار دەکرێن.")), parent)
    , m_eligible(eligibleWallets)
{
    setObjectName(QStringLiteral("cashExchangeSheet"));
    m_source = *m_eligible.first().id;
    // Opens on the first wallet in the currency being viewed, or on the first in the list when
    // none matches.
    for (const WalletAccount &w : m_eligible)
        if (w.currency == viewCurrency) {
            m_source = *w.id;
            break;
        }
    // The target is settled before the menus exist; fillTargets() later selects it in its menu.
    m_target = firstTarget(m_source);
    m_sourceChoice = addChoice("exchangeSource", tr_(QStringLiteral("لە صندوق")));
    for (const WalletAccount &w : m_eligible)
        m_sourceChoice->addItem(ZeltoStoredWords::walletText(w.name, w.currency), *w.id);
    m_sourceChoice->setCurrentIndex(m_sourceChoice->findData(m_source));
    connect(m_sourceChoice, &QComboBox::activated, this, [this](int index) { chooseSource(m_sourceChoice->itemData(index).toLongLong()); });
    m_targetChoice = addChoice("exchangeTarget", tr_(QStringLiteral("بۆ صندوق")));
    connect(m_targetChoice, &QComboBox::activated, this, [this](int index) { chooseTarget(m_targetChoice->itemData(index).toLongLong()); });
    m_amount = addField("exchangeAmountField", tr_(QStringLiteral("بڕی دەرچوو")), {}, {}, &m_amountSuffix);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_amount, &QLineEdit::textChanged, this, &CashExchangeSheet::refresh);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("exchangePreviewBox"));
    box->setStyleSheet(QStringLiteral("QFrame#exchangePreviewBox { background: %1; border-radius: 14px; }")
                           .arg(tinted(ZeltoColors::accent, 0.1).name(QColor::HexArgb)));
    auto *boxLayout = new QVBoxLayout(box);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("exchangePreview"));
    m_preview->setLayoutDirection(Qt::LeftToRight);
    QFont f = m_preview->font();
    f.setBold(true);
    m_preview->setFont(f);
    boxLayout->addWidget(m_preview);
    m_rates = new QLabel;
    m_rates->setObjectName(QStringLiteral("exchangeRates"));
    boxLayout->addWidget(m_rates);
    m_body->addWidget(box);
    m_note = addNote("exchangeNoteField", tr_(QStringLiteral("تێبینی (ئیختیاری)")));
    auto *post = addButton("postExchangeButton", tr_(QStringLiteral("تۆمارکردنی ئاڵوگۆڕ")), ZeltoColors::accent);
    connect(post, &QPushButton::clicked, this, &CashExchangeSheet::save);
    m_body->addStretch(1);
    // The target menu is filled first and the labels last, when the widgets that refresh() writes
    // to have been created.
    fillTargets();
    refresh();
}

// Returns a pointer into m_eligible, or null for an unknown id. The 0 that stands for "no target"
// is looked up here as well, so callers must handle null.
const WalletAccount *CashExchangeSheet::wallet(qint64 id) const
{
    for (const WalletAccount &w : m_eligible)
        if (*w.id == id)
            return &w;
    return nullptr;
}

// USD has to be on exactly one side. USD to IQD and IQD to USD are allowed; IQD to TRY is not, and
// neither is USD to USD.
bool CashExchangeSheet::canReceive(const WalletAccount &source, const WalletAccount &target) const
{
    return target.id != source.id && target.currency != source.currency
        && (source.currency == QLatin1String("USD") || target.currency == QLatin1String("USD"));
}

qint64 CashExchangeSheet::firstTarget(qint64 source) const
{
    const WalletAccount *from = wallet(source);
    for (const WalletAccount &w : m_eligible)
        if (from && canReceive(*from, w))
            return *w.id;
    // 0 means that no wallet can receive from this source; save() refuses it.
    return 0;
}

// A missing wallet gives 0, which result() and save() treat as "no rate". The figures come from
// AppState at each call, so the preview follows them only when refresh() runs.
double CashExchangeSheet::rate(const WalletAccount *w) const
{
    return w ? format::baseRateForCurrency(w->currency, m_state.tomanPerUsd, m_state.usdRate) : 0;
}

// Rebuilds the menu with only the wallets that the source may pay into, which is what keeps
// chooseTarget() from receiving a forbidden pair from the menu.
void CashExchangeSheet::fillTargets()
{
    const WalletAccount *from = wallet(m_source);
    m_targetChoice->clear();
    for (const WalletAccount &w : m_eligible)
        if (from && canReceive(*from, w))
            m_targetChoice->addItem(ZeltoStoredWords::walletText(w.name, w.currency), *w.id);
    m_targetChoice->setCurrentIndex(m_targetChoice->findData(m_target));
}

void CashExchangeSheet::chooseSource(qint64 walletId)
{
    m_source = walletId;
    m_sourceChoice->setCurrentIndex(m_sourceChoice->findData(walletId));
    // The old target may no longer fit: after USD to IQD, choosing IQD as the source needs a USD
    // target. The new target must be set before fillTargets(), which selects it.
    m_target = firstTarget(walletId);
    fillTargets();
    refresh();
}

void CashExchangeSheet::chooseTarget(qint64 walletId)
{
    m_target = walletId;
    m_targetChoice->setCurrentIndex(m_targetChoice->findData(walletId));
    refresh();
}

// Converts through the base currency: the amount times the source rate, divided by the target
// rate. 100 at a source rate of 1500 and a target rate of 1 gives 150000. Without both rates the
// answer is 0, which also avoids a division by zero.
double CashExchangeSheet::result() const
{
    const double rs = rate(wallet(m_source));
    const double rt = rate(wallet(m_target));
    return rs > 0 && rt > 0 ? readAmount(m_amount->text()) * rs / rt : 0;
}

void CashExchangeSheet::refresh()
{
    const WalletAccount *from = wallet(m_source);
    const WalletAccount *to = wallet(m_target);
    // With no target the code stays empty and the preview is still drawn, with a result of 0.
    const QString sourceCode = from ? from->currency : QString();
    const QString targetCode = to ? to->currency : QString();
    const QString balance = GlobalMoneyRuntime::format(m_state.walletBalances.value(m_source, 0), sourceCode) + QLatin1Char(' ') + sourceCode;
    m_amount->setPlaceholderText(tr_(QStringLiteral("باڵانس")) + QStringLiteral(": ") + balance);
    m_amountSuffix->setText(sourceCode);
    m_preview->setText(GlobalMoneyRuntime::format(readAmount(m_amount->text()), sourceCode) + QLatin1Char(' ') + sourceCode
                       + QStringLiteral(" → ") + GlobalMoneyRuntime::format(result(), targetCode) + QLatin1Char(' ') + targetCode);
    m_rates->setText(QStringLiteral("Historical rates: ") + format::money(rate(from)) + QStringLiteral(" / ") + format::money(rate(to))
                     + QLatin1Char(' ') + GlobalMoneyRuntime::baseCurrency());
}

// Checks the input, writes the exchange and closes the sheet. The database receives the amount and
// both rates, not the previewed result.
void CashExchangeSheet::save()
{
    const double amount = readAmount(m_amount->text());
    const double balance = m_state.walletBalances.value(m_source, 0);
    const double rs = rate(wallet(m_source));
    const double rt = rate(wallet(m_target));
    // Written as "not greater than zero" so that a NaN is refused too, which a plain "<= 0" would
    // let through. The whole balance may be moved, but no more than that.
    if (!(amount > 0) || amount > balance || !(rs > 0) || !(rt > 0) || m_target == 0) {
        showMessage(tr_(QStringLiteral("بڕ، باڵانس و نرخی هەردوو دراوەکە بپشکنە.")));
        return;
    }
    // The pointer turns null if the sheet is destroyed during the database call. Both the error
    // message and the closing touch the sheet, so each tests it first.
    QPointer<CashExchangeSheet> guard(this);
    try {
        m_state.database.exchangeCashboxBalance(m_source, m_note->toPlainText(), m_target, amount, rs, rt);
    } catch (const std::exception &error) {
        if (guard)
            showMessage(ZeltoServiceMessages::shown(error));
        // After a failure the sheet stays open with its input, so the user can correct it and try
        // again.
        return;
    }
    if (guard)
        closeAfterWrite();
}

} // namespace wallet_sheets
