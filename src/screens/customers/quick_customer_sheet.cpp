/*
 * Builds a short modal form for name, mobile and address, stores the entry as a customer and hands
 * it back with its new id. open() keeps the sheet on the stack and runs it until it closes; the
 * save button leads to _save(), which builds the customer, writes it to the database and only then
 * accepts the dialog. The result is set after a successful write, so a dismissed sheet yields no
 * customer.
 */
#include "screens/customers/quick_customer_sheet.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/customers/customer_form.h"
#include "screens/customers/sheet_kit.h"
#include "services/database/database_service.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace sheet_kit;

QuickCustomerSheet::QuickCustomerSheet(AppState &state, QWidget *anchor, const QString &title)
    : BottomSheet(anchor, 620), m_state(state)
{
    setObjectName(QStringLiteral("quickCustomerSheet"));
    setLayoutDirection(ZeltoI18n::isRtl(state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(8);
    column->addWidget(handleBar(this), 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(glyph::personAdd, kGold, 26, this));
    header->addWidget(text(title, this, 13, true), 1);
    column->addLayout(header);
    m_name = lineField(column, this, "quickCustomerName", ZELTO_I18N("ناوی کڕیار"));
    m_phone = lineField(column, this, "quickCustomerPhone", ZELTO_I18N("مۆبایل"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_address = lineField(column, this, "quickCustomerAddress", ZELTO_I18N("ناونیشان"));
    m_save = iconButton(ZELTO_I18N("زیادکردنی کڕیار"), glyph::save, this, true);
    m_save->setObjectName(QStringLiteral("quickCustomerSave"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &QuickCustomerSheet::_save);
    column->addWidget(m_save);
}

std::optional<Customer> QuickCustomerSheet::open(AppState &state, QWidget *anchor, const QString &title)
{
    QuickCustomerSheet sheet(state, anchor, title);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.result();
}

void QuickCustomerSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    // The zero timer puts the focus off until control returns to the event loop, after the show
    // event. The QPointer guards against a field that is gone by then.
    QTimer::singleShot(0, m_name, [name = QPointer<QLineEdit>(m_name)] {
        if (name)
            name->setFocus();
    });
}

void QuickCustomerSheet::_save()
{
    if (m_saving)
        return;
    // None comes back when the input makes no customer, as with an empty name; the sheet stays
    // open with the typed text.
    std::optional<Customer> customer = customer_form::quickCustomer(m_name->text(), m_phone->text(), m_address->text());
    if (!customer)
        return;
    // Set before the write so that another click returns at the top. Only a failure clears it,
    // because success closes the sheet.
    m_saving = true;
    setButtonBusy(m_save, true, glyph::save);
    try {
        customer->id = m_state.database.addCustomer(*customer);
    } catch (const std::exception &error) {
        m_saving = false;
        setButtonBusy(m_save, false, glyph::save);
        access_kit::showMessage(this, tr_(QStringLiteral("کڕیار زیاد نەکرا:")) + QLatin1Char(' ') + ZeltoServiceMessages::shown(error));
        return;
    }
    m_result = customer;
    accept();
}
