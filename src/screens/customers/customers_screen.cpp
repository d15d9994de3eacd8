#include "screens/customers/customers_screen.h"

#include "app/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/customers/customer_editor_sheet.h"
#include "screens/customers/sheet_kit.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace sheet_kit;

namespace {

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    return digits;
}

bool matches(const Customer &customer, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    if (customer.name.toLower().contains(needle) || customer.address.toLower().contains(needle))
        return true;
    const QString digits = digitsOf(needle);
    return !digits.isEmpty() && digitsOf(customer.phone).contains(digits);
}

} // namespace

CustomersScreen::CustomersScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("customersScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(10);
    auto *add = iconButton(ZELTO_I18N("کڕیاری نوێ"), glyph::personAdd, this, true);
    add->setObjectName(QStringLiteral("addCustomerButton"));
    connect(add, &QPushButton::clicked, this, &CustomersScreen::_add);
    outer->addWidget(new SectionTitle(ZELTO_I18N("کڕیارەکان"), ZELTO_I18N("زانیاری، باڵانسی سەرەتایی و سنووری قەرزی کڕیارەکان"),
                                      add, glyph::people, this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("customerSearchField"));
    m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناوی کڕیار یان ژمارەی مۆبایل")));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &typed) {
        m_query = typed;
        rebuild();
    });
    outer->addWidget(m_search);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(holder);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);
    rebuild();
    connect(&m_state, &AppState::changed, this, [this] {
        if (!m_state.loading)
            rebuild();
    });
}

QList<Customer> CustomersScreen::visibleCustomers() const
{
    QList<Customer> shown;
    for (const Customer &customer : m_state.customers)
        if (matches(customer, m_query))
            shown.append(customer);
    return shown;
}

void CustomersScreen::rebuild()
{
    // The old list may hold the button whose click is being handled: let it go after this turn.
    if (m_list) {
        m_list->hide();
        m_list->setParent(nullptr);
        m_list->deleteLater();
    }
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("customerList"));
    list->setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QList<Customer> shown = visibleCustomers();
    if (shown.isEmpty())
        column->addWidget(new EmptyState(glyph::people, ZELTO_I18N("هیچ کڕیارێک نییە"), {}, {}, {}, list));
    for (const Customer &customer : shown)
        column->addWidget(customerCard(customer, list));
    column->addStretch(1);
    alignToReadingSide(list);
    m_list = list;
    m_listLayout->addWidget(list);
}

QWidget *CustomersScreen::customerCard(const Customer &customer, QWidget *parent)
{
    QFrame *card = sheet_kit::card(parent, "customerCard", kGold);
    card->setProperty("customerId", customer.id ? QVariant(*customer.id) : QVariant());
    auto *row = new QHBoxLayout(card);
    row->addWidget(icons::label(icons::glyph::person, kGold, 26, card));
    auto *texts = new QVBoxLayout;
    auto *name = access_kit::label(customer.name, card, 11, true);
    name->setObjectName(QStringLiteral("customerName"));
    texts->addWidget(name);
    QStringList contact;
    for (const QString &part : {customer.phone.trimmed(), customer.address.trimmed()})
        if (!part.isEmpty())
            contact << part;
    if (!contact.isEmpty())
        texts->addWidget(access_kit::label(contact.join(QStringLiteral(" • ")), card, 8.5, false, kGrey));
    texts->addWidget(access_kit::label(tr_(QStringLiteral("باڵانسی سەرەتایی")) + QStringLiteral(": ")
                                           + format::money(customer.openingBalance) + QLatin1Char(' ')
                                           + format::currencyCompactLabel(customer.openingCurrency),
                                       card, 8.5, false, kGrey));
    row->addLayout(texts, 1);
    auto *edit = new QPushButton(card);
    edit->setObjectName(QStringLiteral("editCustomerButton"));
    edit->setIcon(icons::icon(glyph::edit, kGold, 20));
    edit->setToolTip(tr_(QStringLiteral("دەستکاری")));
    connect(edit, &QPushButton::clicked, this, [this, customer] { _edit(customer); });
    row->addWidget(edit, 0, Qt::AlignVCenter);
    return card;
}

std::optional<Customer> CustomersScreen::_openCustomerEditor(QWidget *context, const std::optional<Customer> &customer)
{
    CustomerEditorSheet sheet(m_state, customer, context);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.result();
}

void CustomersScreen::_add()
{
    if (m_busy)
        return;
    const std::optional<Customer> customer = _openCustomerEditor(this);
    if (customer)
        store([this, customer] { m_state.database.addCustomer(*customer); },
              tr_(QStringLiteral("کڕیار بە سەرکەوتوویی زیاد کرا.")),
              tr_(QStringLiteral("زیادکردنی کڕیار سەرکەوتوو نەبوو:")));
}

void CustomersScreen::_edit(const Customer &customer)
{
    if (m_busy || !customer.id)
        return;
    const std::optional<Customer> edited = _openCustomerEditor(this, customer);
    if (edited)
        store([this, edited] { m_state.database.updateCustomer(*edited); },
              tr_(QStringLiteral("زانیاریی کڕیار نوێ کرایەوە.")),
              tr_(QStringLiteral("دەستکاریکردنی کڕیار سەرکەوتوو نەبوو:")));
}

void CustomersScreen::store(const std::function<void()> &write, const QString &done, const QString &failedLeadIn)
{
    m_busy = true;
    QPointer<CustomersScreen> guard(this);
    try {
        write();
    } catch (const std::exception &error) {
        m_busy = false;
        access_kit::showMessage(this, failedLeadIn + QLatin1Char(' ') + core::errorText(error));
        return;
    }
    // The customer is stored; a failing reload is told after the success, not as a failure.
    QString message = done;
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        message += QLatin1Char('\n') + core::errorText(error);
    }
    if (!guard)
        return;
    m_busy = false;
    access_kit::showMessage(this, message);
}
