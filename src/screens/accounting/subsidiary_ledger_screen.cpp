/*
 * Shows the account of one customer or supplier in one currency. A new segment, party or currency
 * updates m_partyType, m_party or m_currency and then goes through load(), which puts the
 * statement in m_rows or a message in m_error. rebuild() draws the three tiles and the row cards
 * from those fields. selectFirst() serves both the constructor and a change of party type: it
 * refills the party box, then loads its first entry or draws the empty page.
 */
#include "screens/accounting/subsidiary_ledger_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "models/party_balances.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_title_bar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A missing key or a null value counts as 0, and so does text that is not a number, so callers can
// sum and compare without checks.
double number(const QVariantMap &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    return value.isNull() ? 0.0 : value.toDouble();
}

// Returns the value label, not the tile. The tile is the label's parent, which is how the
// constructor reaches it to place it in the row.
QLabel *metricTile(QWidget *parent, QVBoxLayout *&column, const QString &label, const QColor &accent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("subMetric"));
    // QLabel is itself a QFrame, so the selector names the object; without the name the two labels
    // inside would get the border and background too.
    tile->setStyleSheet(QStringLiteral("QFrame#subMetric { border: 1px solid %1; border-radius: 14px; background: %2; }")
                            .arg(accent.name(), tinted(accent, 0.08).name(QColor::HexArgb)));
    column = new QVBoxLayout(tile);
    column->addWidget(new QLabel(label, tile));
    auto *value = new QLabel(tile);
    QFont font = value->font();
    font.setBold(true);
    value->setFont(font);
    column->addWidget(value);
    return value;
}

} // namespace

SubsidiaryLedgerScreen::SubsidiaryLedgerScreen(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_erp(state.database)
{
    setObjectName(QStringLiteral("subsidiaryLedgerScreen"));
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    // Must be set before the currency box is filled, since the box is matched against it below.
    m_currency = format::primaryLocalCurrencyForLanguage(m_state.language());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageTitleBar(pick(QStringLiteral("دەفتەری وردی لایەنەکان"), QStringLiteral("دفتر الأستاذ المساعد"),
                                            QStringLiteral("دفتر تفصیلی اشخاص"), QStringLiteral("Subsidiary Ledger"), QStringLiteral("Yardımcı Defter")),
                                       this));
    auto *page = new QWidget(this);
    auto *content = new QVBoxLayout(page);
    content->setContentsMargins(14, 10, 14, 10);
    column->addWidget(page, 1);

    auto *segments = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    const struct {
        const char *type;
        char16_t icon;
        QString label;
    } types[] = {
        {"customer", 0xe7fb, pick(QStringLiteral("کڕیار"), QStringLiteral("العملاء"), QStringLiteral("مشتریان"), QStringLiteral("Customers"), QStringLiteral("Müşteri"))},
        {"supplier", 0xe558, pick(QStringLiteral("فرۆشیار"), QStringLiteral("الموردون"), QStringLiteral("تأمینکنندگان"), QStringLiteral("Suppliers"), QStringLiteral("Tedarikçi"))},
    };
    for (const auto &type : types) {
        auto *button = new QPushButton(type.label, page);
        icons::setButtonIcon(button, type.icon, ZeltoColors::accent, 18);
        button->setObjectName(QStringLiteral("segment_") + QLatin1String(type.type));
        button->setCheckable(true);
        button->setChecked(m_partyType == QLatin1String(type.type));
        group->addButton(button);
        const QString value = QString::fromLatin1(type.type);
        connect(button, &QPushButton::clicked, this, [this, value] { setPartyType(value); });
        segments->addWidget(button);
    }
    group->setExclusive(true);
    content->addLayout(segments);

    auto *choices = new QHBoxLayout;
    auto *partyColumn = new QVBoxLayout;
    m_partyLabel = new QLabel(page);
    partyColumn->addWidget(m_partyLabel);
    m_parties = new QComboBox(page);
    m_parties->setObjectName(QStringLiteral("subParty"));
    partyColumn->addWidget(m_parties);
    choices->addLayout(partyColumn, 1);
    auto *currencyColumn = new QVBoxLayout;
    currencyColumn->addWidget(new QLabel(pick(QStringLiteral("دراو"), QStringLiteral("العملة"), QStringLiteral("ارز"),
                                              QStringLiteral("Currency"), QStringLiteral("Para birimi")),
                                         page));
    m_currencies = new QComboBox(page);
    m_currencies->setObjectName(QStringLiteral("subCurrency"));
    m_currencies->setFixedWidth(118);
    for (const QString &code : format::commercialCurrenciesForLanguage(m_state.language()))
        m_currencies->addItem(format::currencyCompactLabel(code), code);
    // The language's list may lack its primary currency. Adding it makes sure findData() below
    // finds a real index; with -1 the box would be blank while statements were read in m_currency.
    if (m_currencies->findData(m_currency) < 0)
        m_currencies->addItem(format::currencyCompactLabel(m_currency), m_currency);
    // Done before the signal is connected, so choosing the initial currency starts no load while
    // the tiles and the body do not exist yet.
    m_currencies->setCurrentIndex(m_currencies->findData(m_currency));
    currencyColumn->addWidget(m_currencies);
    choices->addSpacing(8);
    choices->addLayout(currencyColumn);
    content->addLayout(choices);
    // Clearing the box reports index -1, and the first item added to an empty box reports index 0.
    // Neither is a choice by the user, so both are filtered out here.
    connect(m_parties, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling && index >= 0)
            selectParty(m_parties->itemData(index).toLongLong());
    });
    connect(m_currencies, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            setCurrency(m_currencies->itemData(index).toString());
    });

    m_progress = new QProgressBar(page);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_progress->hide();
    content->addWidget(m_progress);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(7);
    QVBoxLayout *tileColumn = nullptr;
    m_debit = metricTile(page, tileColumn, pick(QStringLiteral("قەرزار"), QStringLiteral("مدين"), QStringLiteral("بدهکار"), QStringLiteral("Debit")), ZeltoColors::green);
    m_debit->setObjectName(QStringLiteral("subDebit"));
    tiles->addWidget(m_debit->parentWidget());
    m_credit = metricTile(page, tileColumn, pick(QStringLiteral("بستانکار"), QStringLiteral("دائن"), QStringLiteral("بستانکار"), QStringLiteral("Credit")), ZeltoColors::error);
    m_credit->setObjectName(QStringLiteral("subCredit"));
    tiles->addWidget(m_credit->parentWidget());
    m_balance = metricTile(page, tileColumn, pick(QStringLiteral("مانەوە"), QStringLiteral("الرصيد"), QStringLiteral("مانده"), QStringLiteral("Balance"), QStringLiteral("Bakiye")), ZeltoColors::accent);
    m_balance->setObjectName(QStringLiteral("subBalance"));
    tiles->addWidget(m_balance->parentWidget());
    content->addLayout(tiles);

    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    m_body = new QVBoxLayout(list);
    m_body->setSpacing(7);
    // The scroll area takes ownership of the list, which was made without a parent, and m_body
    // goes with it.
    scroll->setWidget(list);
    content->addWidget(scroll, 1);

    // Comes last because it ends in rebuild(), which writes to the tiles and to m_body.
    selectFirst();
}

QString SubsidiaryLedgerScreen::pick(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                                     const QString &tr) const
{
    return ZeltoI18n::pick(ku, ar, fa, en, tr, m_state.language());
}

// U+2068 and U+2069 isolate the amount together with its currency label, so both keep their order
// inside a right-to-left line.
QString SubsidiaryLedgerScreen::money(double value) const
{
    // The rows are in the statement's currency already.
    return QChar(0x2068) + format::money(value) + QLatin1Char(' ') + format::currencyCompactLabel(m_currency)
        + QChar(0x2069);
}

void SubsidiaryLedgerScreen::setPartyType(const QString &type)
{
    // A click on the segment that is already checked ends here, so it keeps the chosen party
    // instead of jumping back to the first.
    if (type == m_partyType)
        return;
    m_partyType = type;
    // Cleared here because selectFirst() skips load() when the new type has no parties; rebuild()
    // would then draw the last customer's rows under the supplier heading.
    m_rows.clear();
    m_error.clear();
    selectFirst();
}

void SubsidiaryLedgerScreen::selectParty(qint64 id)
{
    m_party = id;
    load();
}

void SubsidiaryLedgerScreen::setCurrency(const QString &currency)
{
    if (currency.isEmpty() || currency == m_currency)
        return;
    m_currency = currency;
    load();
}

// Leaves m_party on the first entry of the refilled box, or empty when there is none. With
// customers A and B, A's statement is loaded; with no suppliers the count is 0 and rebuild() shows
// the no-movements text.
void SubsidiaryLedgerScreen::selectFirst()
{
    // Without the flag the first addItem() would call selectParty() and load the statement, and
    // the load() below would read it a second time.
    m_filling = true;
    m_parties->clear();
    const bool customers = m_partyType == QLatin1String("customer");
    m_partyLabel->setText(customers ? pick(QStringLiteral("کڕیار"), QStringLiteral("العميل"), QStringLiteral("مشتری"), QStringLiteral("Customer"), QStringLiteral("Müşteri"))
                                    : pick(QStringLiteral("فرۆشیار"), QStringLiteral("المورد"), QStringLiteral("تأمینکننده"), QStringLiteral("Supplier"), QStringLiteral("Tedarikçi")));
    if (customers) {
        // A record without an id is left out, because the id is the item's data and the key for
        // the statement.
        for (const Customer &customer : m_state.customers)
            if (customer.id)
                m_parties->addItem(customer.name, *customer.id);
    } else {
        for (const Supplier &supplier : m_state.suppliers)
            if (supplier.id)
                m_parties->addItem(supplier.name, *supplier.id);
    }
    m_filling = false;
    m_party.reset();
    if (m_parties->count() > 0)
        m_party = m_parties->itemData(0).toLongLong();
    if (m_party)
        load();
    else
        rebuild();
}

// Redraws whether the read worked or threw. With no party it returns before touching any state;
// selectFirst() draws that case itself.
void SubsidiaryLedgerScreen::load()
{
    if (!m_party)
        return;
    m_loading = true;
    // A message left from an earlier failure would hide the rows of a successful read, since
    // rebuild() tests m_error first.
    m_error.clear();
    m_progress->show();
    try {
        m_rows = m_partyType == QLatin1String("customer")
                     ? party_balance::customerStatementInOwnCurrencies(m_erp.customerStatement(*m_party, m_currency))
                     : m_erp.supplierStatement(*m_party, m_currency);
    } catch (const std::exception &error) {
        m_error = ZeltoServiceMessages::shown(error);
    }
    m_loading = false;
    m_progress->hide();
    rebuild();
}

// The debit and credit tiles are sums over the rows, while the balance tile is read from the last
// row and not recomputed. Debits of 100 and 50 and a credit of 30 give 150 and 30; the third tile
// shows whatever balance the last row carries, or 0 without rows.
void SubsidiaryLedgerScreen::rebuild()
{
    double debit = 0;
    double credit = 0;
    for (const QVariantMap &row : m_rows) {
        debit += number(row, "debit");
        credit += number(row, "credit");
    }
    m_debit->setText(money(debit));
    m_credit->setText(money(credit));
    m_balance->setText(money(m_rows.isEmpty() ? 0.0 : number(m_rows.last(), "balance")));

    clearLayout(m_body);
    if (!m_error.isEmpty() || m_rows.isEmpty()) {
        auto *text = new QLabel(m_error.isEmpty() ? pick(QStringLiteral("هیچ جوڵەیەک نییە."), QStringLiteral("لا توجد حركات."),
                                                         QStringLiteral("گردشی وجود ندارد."), QStringLiteral("No movements found."), QStringLiteral("Hareket bulunamadı."))
                                                  : m_error);
        text->setObjectName(QStringLiteral("subEmpty"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        m_body->addStretch();
        m_body->addWidget(text);
        m_body->addStretch();
        return;
    }
    // The closing balance sits in the last row, so the statement runs oldest first; walking it
    // backwards puts the newest card on top.
    for (auto it = m_rows.crbegin(); it != m_rows.crend(); ++it) {
        const QVariantMap &row = *it;
        // One test picks the card's colour, icon, sign and amount. A row with debit 0 or none is
        // drawn as a credit: debit 0 and credit 25 shows a minus sign and 25.
        const bool isDebit = number(row, "debit") > 0;
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("subRow"));
        card->setStyleSheet(QStringLiteral("QFrame#subRow { border: 1px solid %1; border-radius: 12px; }")
                                .arg(tinted(isDebit ? ZeltoColors::green : ZeltoColors::error, 0.45).name(QColor::HexArgb)));
        auto *line = new QHBoxLayout(card);
        line->addWidget(icons::label(isDebit ? 0xf0d3 : 0xf0d4, isDebit ? ZeltoColors::green : ZeltoColors::error, 22, card));
        auto *titles = new QVBoxLayout;
        auto *title = new QLabel(row.value(QStringLiteral("reference")).toString(), card);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        titles->addWidget(title);
        // The part before the T is the day: 2024-05-01T10:30:00 becomes 2024-05-01, and a date
        // without a T is shown whole.
        titles->addWidget(new QLabel(ZeltoStoredWords::text(row.value(QStringLiteral("entry_type")).toString(),
                                                            m_state.language())
                                         + QStringLiteral(" • ")
                                         + row.value(QStringLiteral("date")).toString().section(QLatin1Char('T'), 0, 0),
                                     card));
        line->addLayout(titles, 1);
        auto *amounts = new QVBoxLayout;
        auto *amount = new QLabel(isDebit ? format::signedAmount(QStringLiteral("+ "), money(number(row, "debit")))
                                          : format::signedAmount(QStringLiteral("- "), money(number(row, "credit"))),
                                  card);
        amount->setObjectName(QStringLiteral("subAmount"));
        amount->setFont(font);
        amounts->addWidget(amount);
        auto *balance = new QLabel(money(number(row, "balance")), card);
        balance->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoColors::muted.name()));
        amounts->addWidget(balance);
        line->addLayout(amounts);
        m_body->addWidget(card);
    }
    m_body->addStretch();
}
