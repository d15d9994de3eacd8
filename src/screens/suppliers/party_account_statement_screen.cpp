/*
 * Builds the account statement page of one customer or one supplier. The state's records become
 * rows through the PDF service, withRunningBalances turns the rows into entries, and totals folds
 * the entries into one closing figure per currency. build() then draws a header, a balance card
 * for each currency and a tile for each entry. A change of state or language rebuilds the whole
 * page, while a resize only moves the cards within their grid. The party is the copy taken at
 * construction, so a rebuild reads the records again but keeps the same name, phone and address.
 */
#include "screens/suppliers/party_account_statement_screen.h"
#include "core/i18n/stored_words.h"
#include "widgets/page_alignment.h"

#include "state/app_state.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/document_inputs.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_alignment.h"
#include "widgets/page_title_bar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

namespace glyph {
// Code points from the private use area: they show as icons only in the icon font, so they go
// through the icons helpers and never into ordinary text.
constexpr char16_t truck = 0xe558;
constexpr char16_t pdf = 0xe415;
constexpr char16_t receipt = 0xe8b0;
constexpr char16_t arrowIn = 0xe5db;  // arrow_downward
constexpr char16_t arrowOut = 0xe5d8; // arrow_upward
} // namespace glyph

// Red marks a debit and green a credit. Green also marks a settled balance, and amber one that is
// still owed.
const QColor debitColor{0xE5, 0x48, 0x4D};
const QColor creditColor{0x35, 0xC9, 0x78};
const QColor amber{0xF3, 0x9B, 0x32};

// Makes a label that shows its text literally, so a name or note holding characters such as < is
// not read as rich text. It has no parent here: the layout it is added to places it under the
// page, which then owns it.
QLabel *plain(const QString &text, const QString &style = {})
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    // A reference or a phone number starts with a Latin letter or a digit: it still stands where
    // the page starts.
    pageAlignment::follow(label, Qt::AlignLeading | Qt::AlignVCenter);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

} // namespace

namespace party_statement {

// The code is compared trimmed and in lower case, so " AR " still selects the Arabic text. An
// empty code counts as Kurdish and returns ku untouched, as "ku" does; any other code goes through
// the translation catalogue.
QString pick(const QString &language, const QString &ku, const QString &ar, const QString &fa, const QString &en,
             const QString &tr)
{
    const QString code = language.trimmed().toLower();
    for (const char *given : {"ar", "fa", "en", "tr"})
        if (code == QLatin1String(given))
            return ZeltoI18n::literalFor(code, ku, ar, fa, en, tr);
    return code.isEmpty() || code == QLatin1String("ku") ? ku : ZeltoI18n::translateTo(ku, code);
}

// A key without an entry in the "statement_row" group comes back as it is, so the tile still has a
// title.
QString rowTitle(const QString &language, const QString &key)
{
    const std::optional<ZeltoStoredWords::Forms> forms = ZeltoStoredWords::groupForms(QStringLiteral("statement_row"), key);
    if (!forms)
        return key;
    return pick(language, forms->ku, forms->ar, forms->fa, forms->en, forms->tr);
}

// Adds up debit minus credit per currency in the order given. The rows are not sorted here, so
// they must already run from oldest to newest. For example debit 100 USD, debit 5000 IQD, credit
// 30 USD gives the balances 100, 5000 and 70.
QList<PartyStatementEntry> withRunningBalances(const QList<StatementRow> &rows)
{
    QList<PartyStatementEntry> entries;
    entries.reserve(rows.size());
    QHash<QString, double> balances;
    for (const StatementRow &row : rows) {
        // The first row of a currency creates its balance at zero. The reference is used up before
        // the next lookup, which may rehash the table and move its values.
        double &balance = balances[row.currency];
        balance += row.debit - row.credit;
        // The row's type becomes the entry's title. The 0 is a placeholder that copyWith replaces
        // with the running balance.
        entries.append(PartyStatementEntry{row.date, row.type, row.reference, row.description, row.currency, row.debit,
                                           row.credit, 0}
                           .copyWith(balance));
    }
    return entries;
}

// Debits and credits are summed, but the closing balance is that of the last entry seen for the
// currency. The entries must therefore come in the order withRunningBalances gives them; a
// newest-first list would yield the oldest balance as the closing one. The map's key order sorts
// the result.
QList<CurrencyTotals> totals(const QList<PartyStatementEntry> &entries)
{
    QMap<QString, CurrencyTotals> byCurrency;
    for (const PartyStatementEntry &entry : entries) {
        CurrencyTotals &t = byCurrency[entry.currency];
        t.currency = entry.currency;
        t.debit += entry.debit;
        t.credit += entry.credit;
        t.closing = entry.balance;
    }
    return byCurrency.values();
}

// The isolate is opened and closed within the text, so it can be joined to a label or a sign on a
// right-to-left page without reordering what stands around it.
QString amountText(double amount, const QString &currency)
{
    return QChar(0x2066) + GlobalMoneyRuntime::format(amount, currency) + QLatin1Char(' ') + currency + QChar(0x2069);
}

} // namespace party_statement

// When both parties are given the customer wins and the supplier is dropped. At least one must be
// present, because the getters read m_supplier whenever there is no customer. The initialiser of
// m_supplier tests m_customer, so m_customer has to stay declared before it in the class.
PartyVizivorOtatementScreen::PartyVizivorOtatementScreen(std::optional<Customer> customer,
                                                         std::optional<Supplier> supplier, AppState &state,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_customer(std::move(customer))
    , m_supplier(m_customer ? std::nullopt : std::move(supplier))
    , m_state(state)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(16, 12, 16, 16);
    m_body->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(new QWidget); // replaced by the title bar in build()
    outer->addWidget(scroll, 1);
    connect(&m_state, &AppState::changed, this, &PartyVizivorOtatementScreen::refresh);
    // Comes last because build() needs m_body and a widget at index 0 of the outer layout.
    build();
}

QString PartyVizivorOtatementScreen::_l(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                                        const QString &tr) const
{
    return party_statement::pick(m_state.language(), ku, ar, fa, en, tr);
}

// A supplier is shown under its company, and under its own name when the company is blank.
QString PartyVizivorOtatementScreen::_partyName() const
{
    if (m_customer)
        return m_customer->name;
    return m_supplier->company.trimmed().isEmpty() ? m_supplier->name : m_supplier->company;
}

QString PartyVizivorOtatementScreen::_phone() const
{
    return m_customer ? m_customer->phone : m_supplier->phone;
}

QString PartyVizivorOtatementScreen::_address() const
{
    return m_customer ? m_customer->address : m_supplier->address;
}

// Reads the records anew on each call and resolves the row titles in the current language. Entries
// kept from an earlier call therefore go stale when either changes.
QList<PartyStatementEntry> PartyVizivorOtatementScreen::_entries() const
{
    const StatementRecords records = document_inputs::statementRecords(m_state);
    const QString language = m_state.language();
    const auto label = [&language](const QString &key) { return party_statement::rowTitle(language, key); };
    const QList<StatementRow> rows =
        m_customer ? PartyStatementPdfService::customerRows(document_inputs::customerParty(*m_customer), label, records)
                   : PartyStatementPdfService::supplierRows(document_inputs::supplierParty(*m_supplier), label, records);
    return party_statement::withRunningBalances(rows);
}

// Collects the records at the moment of the click instead of reusing the entries on the page. The
// PDF service builds its own rows from them for the same party.
void PartyVizivorOtatementScreen::_openPdf(QObject *context)
{
    const StatementRecords records = document_inputs::statementRecords(m_state);
    if (m_customer)
        PartyStatementPdfService::openCustomer(context, document_inputs::customerParty(*m_customer), records,
                                               document_inputs::issuer(m_state));
    else
        PartyStatementPdfService::openSupplier(context, records, document_inputs::issuer(m_state),
                                               document_inputs::supplierParty(*m_supplier));
}

void PartyVizivorOtatementScreen::refresh()
{
    build();
}

// The labels hold finished text, not a source to translate again, so a new language needs a
// rebuild.
void PartyVizivorOtatementScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        build();
}

// Resize events come in quick succession while a window is dragged. The call returns early as long
// as the number of cards per row stays the same.
void PartyVizivorOtatementScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutBalanceCards();
}

// Works out how many cards fit and moves the existing ones into that many columns. 32 is the
// body's left and right margin of 16, and 272 is the fixed card width of 260 plus 12 for the gap.
// A width of 900 gives 868 / 272 = 3 cards, and a width of 300 gives 0, raised to 1 so the
// divisions below stay valid.
void PartyVizivorOtatementScreen::layOutBalanceCards()
{
    auto *grid = m_balanceCards ? qobject_cast<QGridLayout *>(m_balanceCards->layout()) : nullptr;
    const int perRow = std::max(1, (width() - 32) / 272);
    // There is no grid while the page shows no entries, yet resize events still arrive.
    if (!grid || perRow == m_cardsPerRow)
        return;
    // Takes the stretch off the old filler column. Going from 2 to 3 per row, column 2 receives a
    // card and would otherwise go on swallowing the spare width.
    if (m_cardsPerRow > 0)
        grid->setColumnStretch(m_cardsPerRow, 0);
    m_cardsPerRow = perRow;
    int i = 0;
    for (const QPointer<QWidget> &card : std::as_const(m_balanceCardList)) {
        // A card that has been deleted leaves a null pointer. It is skipped without advancing i,
        // so the others close up with no hole.
        if (!card)
            continue;
        grid->removeWidget(card);
        // With three cards per row the fifth card has i = 4 and lands in row 1, column 1.
        grid->addWidget(card, i / perRow, i % perRow);
        ++i;
    }
    // The empty column after the last card takes the spare width, which keeps the cards together
    // where the row starts.
    grid->setColumnStretch(perRow, 1);
}

// Throws away the shown content and draws it again from the current state and language. The outer
// layout, the scroll area and m_body survive; the title bar and what m_body holds are replaced.
void PartyVizivorOtatementScreen::build()
{
    // The old cards are forgotten before the body is cleared, so a layout pass in between finds no
    // grid to work on.
    m_balanceCards = nullptr;
    m_balanceCardList.clear();
    auto *outer = static_cast<QVBoxLayout *>(layout());
    const QString title = m_customer ? _l(QStringLiteral("کشف حسابی کڕیار"), QStringLiteral("كشف حساب العميل"),
                                          QStringLiteral("صورتحساب مشتری"), QStringLiteral("Customer statement"),
                                          QStringLiteral("Müşteri ekstresi"))
                                     : _l(QStringLiteral("کشف حسابی فرۆشیار"), QStringLiteral("كشف حساب المورد"),
                                          QStringLiteral("صورتحساب تأمینکننده"), QStringLiteral("Supplier statement"),
                                          QStringLiteral("Tedarikçi ekstresi"));
    auto *bar = new PageTitleBar(title);
    bar->addAction(glyph::pdf,
                   _l(QStringLiteral("PDF دروست بکە"), QStringLiteral("إنشاء PDF"), QStringLiteral("ساخت PDF"),
                      QStringLiteral("Create PDF"), QStringLiteral("PDF oluştur")),
                   [this] { _openPdf(this); })
        ->setObjectName(QStringLiteral("statementPdfAction"));
    // Index 0 holds the constructor's placeholder on the first build and the previous title bar
    // afterwards. replaceWidget hands the old layout item to the caller and leaves its widget a
    // child of the page, so both are deleted here.
    QLayoutItem *old = outer->replaceWidget(outer->itemAt(0)->widget(), bar);
    if (old) {
        delete old->widget();
        delete old;
    }

    clearLayout(m_body);

    // Header card.
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("statementHeader"));
    // The id selector keeps the background and radius off the labels inside. HexArgb writes the
    // tint's alpha into the colour, which plain name() would drop.
    header->setStyleSheet(QStringLiteral("#statementHeader { background: %1; border-radius: 20px; }")
                              .arg(tinted(ZeltoColors::accent, 0.10).name(QColor::HexArgb)));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(icons::label(m_customer ? icons::glyph::person : glyph::truck, ZeltoColors::accent, 32));
    auto *who = new QVBoxLayout;
    QLabel *name = plain(_partyName(), QStringLiteral("font-size: 17px; font-weight: 900;"));
    name->setObjectName(QStringLiteral("statementPartyName"));
    who->addWidget(name);
    if (!_phone().trimmed().isEmpty())
        who->addWidget(plain(_phone()));
    if (!_address().trimmed().isEmpty()) {
        QLabel *address = plain(_address(), QStringLiteral("color: %1;").arg(ZeltoColors::muted.name()));
        address->setWordWrap(true);
        // Caps the address at two lines plus 2 pixels, for example 34 pixels at a line spacing of
        // 16, so a long one cannot stretch the header.
        address->setMaximumHeight(address->fontMetrics().lineSpacing() * 2 + 2);
        who->addWidget(address);
    }
    headerLayout->addLayout(who, 1);
    auto *pdfButton = new QPushButton(QStringLiteral("PDF"));
    pdfButton->setObjectName(QStringLiteral("statementPdfButton"));
    icons::setButtonIcon(pdfButton, glyph::pdf, ZeltoColors::inkOnAccent, 18);
    connect(pdfButton, &QPushButton::clicked, this, [this] { _openPdf(this); });
    headerLayout->addWidget(pdfButton, 0, Qt::AlignTop);
    m_body->addWidget(header);

    // Read once per build, so the cards, the count and the tiles all describe the same rows.
    const QList<PartyStatementEntry> entries = _entries();
    if (entries.isEmpty()) {
        // Takes the place of the cards. The heading below is still drawn and its count then reads
        // 0.
        auto *empty = new EmptyState(glyph::receipt,
                                     _l(QStringLiteral("هیچ مامەڵەیەک بۆ ئەم کەسە نییە."),
                                        QStringLiteral("لا توجد حركات لهذا الحساب."),
                                        QStringLiteral("تراکنشی برای این حساب وجود ندارد."),
                                        QStringLiteral("No transactions exist for this account."),
                                        QStringLiteral("Bu hesaba ait işlem yok.")));
        empty->setObjectName(QStringLiteral("statementEmpty"));
        m_body->addWidget(empty);
    } else {
        auto *cards = new QWidget;
        auto *grid = new QGridLayout(cards);
        grid->setContentsMargins(0, 0, 0, 0);
        m_balanceCards = cards;
        m_balanceCardList.clear();
        const QList<party_statement::CurrencyTotals> sums = party_statement::totals(entries);
        for (int i = 0; i < sums.size(); ++i) {
            const party_statement::CurrencyTotals &t = sums[i];
            // The small margin absorbs rounding left over from adding doubles: 0.0004 counts as
            // settled. So does a negative balance, where the party has paid more than was charged.
            const bool settled = t.closing <= 0.001;
            auto *card = new QFrame;
            card->setObjectName(QStringLiteral("statementBalanceCard"));
            // The cards share one object name, so this property tells them apart.
            card->setProperty("currency", t.currency);
            // layOutBalanceCards counts on this width in its 272; the two have to change together.
            card->setFixedWidth(260);
            card->setStyleSheet(QStringLiteral("#statementBalanceCard { border: 1px solid %1; border-radius: 18px; }")
                                    .arg(tinted(settled ? creditColor : amber, 0.45).name(QColor::HexArgb)));
            auto *cardLayout = new QVBoxLayout(card);
            auto *head = new QHBoxLayout;
            head->addWidget(plain(t.currency, QStringLiteral("font-weight: 900; font-size: 15px;")));
            head->addStretch(1);
            head->addWidget(icons::label(settled ? icons::glyph::checkCircle : icons::glyph::pending,
                                         settled ? creditColor : amber, 20));
            cardLayout->addLayout(head);
            // Appends one label and amount row to the current card, so the order of the calls is
            // the order on the card. It captures the loop's locals by reference and must not be
            // kept beyond this pass.
            const auto line = [&](const QString &label, double amount, const QColor &color, bool large, const char *name) {
                auto *row = new QHBoxLayout;
                row->addWidget(plain(label, QStringLiteral("color: %1; font-size: 11px;").arg(ZeltoColors::muted.name())));
                row->addStretch(1);
                QLabel *value = plain(party_statement::amountText(amount, t.currency),
                                      QStringLiteral("color: %1; font-weight: %2; font-size: %3px;")
                                          .arg(color.name())
                                          .arg(large ? 900 : 700)
                                          .arg(large ? 16 : 13));
                value->setObjectName(QString::fromLatin1(name));
                row->addWidget(value);
                cardLayout->addLayout(row);
            };
            line(_l(QStringLiteral("کۆی وەسڵ/قەرز"), QStringLiteral("إجمالي المدين"), QStringLiteral("جمع بدهکار"),
                    QStringLiteral("Total debit"), QStringLiteral("Toplam borç")),
                 t.debit, debitColor, false, "statementTotalDebit");
            line(_l(QStringLiteral("کۆی پارەدان"), QStringLiteral("إجمالي الدائن"), QStringLiteral("جمع پرداخت"),
                    QStringLiteral("Total paid"), QStringLiteral("Toplam ödeme")),
                 t.credit, creditColor, false, "statementTotalCredit");
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            cardLayout->addWidget(divider);
            line(_l(QStringLiteral("باڵانسی ماوە"), QStringLiteral("الرصيد المتبقي"), QStringLiteral("مانده"),
                    QStringLiteral("Closing balance"), QStringLiteral("Kalan bakiye")),
                 t.closing, settled ? creditColor : amber, true, "statementClosing");
            m_balanceCardList.append(card);
        }
        // Zero never equals a computed count, so the call below places the new cards even when as
        // many fit in a row as before. The grid and the card list must be filled by then. During
        // construction the page does not have its final width yet, and resizeEvent corrects the
        // columns later.
        m_cardsPerRow = 0;
        layOutBalanceCards();
        m_body->addWidget(cards);
    }

    auto *heading = new QHBoxLayout;
    heading->addWidget(plain(_l(QStringLiteral("هەموو جوڵەکانی ئەم حسابە"), QStringLiteral("جميع حركات هذا الحساب"),
                                QStringLiteral("تمام گردشهای این حساب"), QStringLiteral("Complete account activity"),
                                QStringLiteral("Tüm hesap hareketleri")),
                             QStringLiteral("font-weight: 900;")));
    // Counts the entries of all currencies together.
    QLabel *count = plain(QString::number(entries.size()),
                          QStringLiteral("background: %1; border-radius: 9px; padding: 1px 9px; font-weight: 800;")
                              .arg(tinted(ZeltoColors::accent, 0.2).name(QColor::HexArgb)));
    count->setObjectName(QStringLiteral("statementCount"));
    heading->addWidget(count);
    heading->addStretch(1);
    m_body->addLayout(heading);

    const QString balanceLabel = _l(QStringLiteral("باڵانس"), QStringLiteral("الرصيد"), QStringLiteral("مانده"),
                                    QStringLiteral("Balance"), QStringLiteral("Bakiye"));
    // Balances are computed from the oldest row forward, so the list is walked backwards to put
    // the newest on top.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const PartyStatementEntry &entry = *it;
        // Anything not above 0.000001 on the debit side is drawn as a credit, which includes a row
        // with zero on both sides.
        const bool debit = entry.debit > 1e-6;
        const QColor color = debit ? debitColor : creditColor;
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("statementTile"));
        tile->setStyleSheet(QStringLiteral("#statementTile { border: 1px solid %1; border-radius: 16px; }")
                                .arg(tinted(color, 0.35).name(QColor::HexArgb)));
        auto *tileLayout = new QHBoxLayout(tile);
        tileLayout->addWidget(icons::label(debit ? glyph::arrowIn : glyph::arrowOut, color, 22), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *top = new QHBoxLayout;
        QLabel *kind = plain(entry.title, QStringLiteral("font-weight: 800;"));
        kind->setObjectName(QStringLiteral("statementTileTitle"));
        top->addWidget(kind);
        top->addStretch(1);
        top->addWidget(plain(format::dateText(entry.date), QStringLiteral("color: %1;").arg(ZeltoColors::muted.name())));
        texts->addLayout(top);
        // Isolated left to right so that a reference mixing letters, digits and dashes keeps its
        // order on a right-to-left page.
        QLabel *reference = plain(QChar(0x2066) + entry.reference + QChar(0x2069));
        reference->setObjectName(QStringLiteral("statementTileReference"));
        texts->addWidget(reference);
        if (!entry.description.trimmed().isEmpty()) {
            // Methods and reasons the program writes read in the page's language.
            QLabel *description = plain(ZeltoStoredWords::text(entry.description, m_state.language()),
                                        QStringLiteral("color: %1;").arg(ZeltoColors::muted.name()));
            description->setObjectName(QStringLiteral("statementTileDescription"));
            // An invoice number first would set it flush left on a right-to-left page.
            pageAlignment::follow(description, Qt::AlignLeading | Qt::AlignVCenter);
            description->setWordWrap(true);
            description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
            texts->addWidget(description);
        }
        tileLayout->addLayout(texts, 1);
        auto *amounts = new QVBoxLayout;
        // The sign comes from the side the amount stands on. A debit of 50 reads with a plus and
        // raises the balance, a credit of 50 reads with a minus.
        QLabel *amount = plain(format::signedAmount(debit ? QStringLiteral("+") : QStringLiteral("-"),
                                                    party_statement::amountText(debit ? entry.debit : entry.credit, entry.currency)),
                               QStringLiteral("color: %1; font-weight: 900;").arg(color.name()));
        amount->setObjectName(QStringLiteral("statementTileAmount"));
        // Trailing follows the layout direction: the right edge in a left-to-right language, the
        // left edge in a right-to-left one.
        amounts->addWidget(amount, 0, Qt::AlignTrailing);
        QLabel *running = plain(balanceLabel + QStringLiteral(": ") + party_statement::amountText(entry.balance, entry.currency),
                                QStringLiteral("color: %1; font-size: 11px;").arg(ZeltoColors::muted.name()));
        running->setObjectName(QStringLiteral("statementTileBalance"));
        amounts->addWidget(running, 0, Qt::AlignTrailing);
        tileLayout->addLayout(amounts);
        m_body->addWidget(tile);
    }
    // Takes up the spare height, so a short list keeps its tiles at their natural size at the top.
    m_body->addStretch(1);
}
