/*
 * Collects a customer's details in a bottom sheet and hands the finished record back to whoever
 * opened it. The constructor fills m_values through customer_form::startValues, build() makes the
 * fields from those texts, and each field's signal writes the user's typing back, so m_values is
 * the one shared state. submit() checks the name, lets customer_form::editedCustomer turn the
 * texts into a customer, keeps it in m_result and accepts the dialog. The caller therefore reads
 * result() only after the dialog has ended as accepted; after a cancel it is still empty.
 */
#include "screens/customers/customer_editor_sheet.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/customers/sheet_kit.h"
#include "widgets/icon.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace sheet_kit;

// The sheet counts as an edit only when the customer has an id. A customer without one still fills
// the fields, but gets the titles, the button and the focus of a new customer.
CustomerEditorSheet::CustomerEditorSheet(AppState &state, const std::optional<Customer> &customer, QWidget *anchor)
    : BottomSheet(anchor, 620)
    , m_state(state)
    , m_customer(customer)
    , m_editing(customer && customer->id.has_value())
    , m_values(customer_form::startValues(customer, state.language()))
{
    setObjectName(QStringLiteral("customerEditorSheet"));
    setLayoutDirection(ZeltoI18n::isRtl(state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    build();
}

void CustomerEditorSheet::build()
{
    QVBoxLayout *column = scrollColumnIn(this, {20, 10, 20, 20}, 8);
    QWidget *content = column->parentWidget();
    column->addWidget(handleBar(content), 0, Qt::AlignHCenter);

    // Header.
    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(m_editing ? glyph::edit : glyph::personAdd, kGold, 28, content));
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(m_editing ? ZELTO_I18N("دەستکاریکردنی کڕیار") : ZELTO_I18N("کڕیاری نوێ"), content, 14, true));
    titles->addWidget(text(m_editing
                               ? ZELTO_I18N("ناو، مۆبایل، ناونیشان و باڵانسی سەرەتایی نوێ بکەرەوە؛ ID و پەیوەندییە حسابییەکان دەپارێزرێن.")
                               : ZELTO_I18N("زانیارییە سەرەکییەکانی کڕیار بە وردی داخل بکە."),
                           content, 8.5, false, kGrey));
    header->addLayout(titles, 1);
    // m_editing is true only when m_customer and its id are both set, so the id can be read here
    // without another check.
    if (m_editing) {
        auto *tag = access_kit::pill(QStringLiteral("#") + QString::number(*m_customer->id), kGold, content);
        tag->setObjectName(QStringLiteral("customerIdTag"));
        header->addWidget(tag, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    // Name, with its error.
    m_name = lineField(column, content, "customerNameField", ZELTO_I18N("ناوی کڕیار"), m_values.name);
    m_error = text(QString(), content, 8.5, false, kRed);
    m_error->setObjectName(QStringLiteral("customerNameError"));
    m_error->hide();
    column->addWidget(m_error);
    // textEdited reports only the user's typing, not text set by code; submit() reads the field
    // once more, so a name set by code counts too. The first keystroke after a failed check takes
    // the error away.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &typed) {
        m_values.name = typed;
        if (!m_nameError.isEmpty())
            showNameError({});
    });

    // Opening currency.
    auto *segments = new QHBoxLayout;
    for (const QString &code : format::commercialCurrenciesForLanguage(m_state.language())) {
        auto *segment = new QPushButton(format::currencyCompactLabel(code), content);
        segment->setObjectName(QStringLiteral("openingCurrency_") + code);
        segment->setCheckable(true);
        // The button shows a compact label, so the currency code itself is kept as a property for
        // chooseCurrency() to compare with.
        segment->setProperty("code", code);
        connect(segment, &QPushButton::clicked, this, [this, code] { chooseCurrency(code); });
        m_segments.append(segment);
        segments->addWidget(segment);
    }
    column->addLayout(segments);
    // Runs after the loop because it marks the buttons in m_segments. When the starting currency
    // is not among those offered, no button is checked and the value stays as it was until the
    // user picks one.
    chooseCurrency(m_values.openingCurrency);

    m_phone = lineField(column, content, "customerPhoneField", ZELTO_I18N("مۆبایل"), m_values.phone,
                        QStringLiteral("07xx xxx xxxx"));
    // The hint only chooses the on-screen keyboard and does not check what is typed. The same goes
    // for the number fields below, which is why customer_form has to cope with unreadable text.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(m_phone, &QLineEdit::textChanged, this, [this](const QString &typed) { m_values.phone = typed; });
    m_address = multiLineField(column, content, "customerAddressField", ZELTO_I18N("ناونیشان"), m_values.address, 2);
    // This signal carries no text, so the handler reads it from the field.
    connect(m_address, &QPlainTextEdit::textChanged, this, [this] { m_values.address = m_address->toPlainText(); });

    m_opening = lineField(column, content, "openingBalanceField", ZELTO_I18N("باڵانسی سەرەتایی"), m_values.openingBalance);
    m_opening->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_opening, &QLineEdit::textChanged, this, [this](const QString &typed) { m_values.openingBalance = typed; });
    connect(m_opening, &QLineEdit::returnPressed, this, &CustomerEditorSheet::submit);
    note(column, content, ZELTO_I18N("تەنها بۆ باڵانسی پێش بەکارهێنانی سیستەم."));

    auto *pair = new QHBoxLayout;
    auto *creditColumn = new QVBoxLayout;
    m_credit = lineField(creditColumn, content, "creditLimitField", ZELTO_I18N("سنووری قەرز"), m_values.creditLimit);
    m_credit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_credit, &QLineEdit::textChanged, this, [this](const QString &typed) { m_values.creditLimit = typed; });
    note(creditColumn, content, ZELTO_I18N("0 = بێ سنوور"));
    auto *termsColumn = new QVBoxLayout;
    m_terms = lineField(termsColumn, content, "paymentTermsField", ZELTO_I18N("ماوەی پارەدان (ڕۆژ)"), m_values.paymentTerms);
    m_terms->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_terms, &QLineEdit::textChanged, this, [this](const QString &typed) { m_values.paymentTerms = typed; });
    termsColumn->addStretch(1);
    pair->addLayout(creditColumn, 1);
    pair->addLayout(termsColumn, 1);
    column->addLayout(pair);

    if (m_editing) {
        QFrame *box = card(content, "updateInfoBox", kBlue, false, 12);
        auto *boxRow = new QHBoxLayout(box);
        boxRow->addWidget(icons::label(glyph::info, kBlue, 18, box), 0, Qt::AlignTop);
        boxRow->addWidget(text(ZELTO_I18N("دەستکاری بە UPDATE ئەنجام دەدرێت؛ کڕیار ناسڕدرێتەوە و Invoice، پارەدان و قەرزە پەیوەستەکان هەر بە هەمان Customer ID دەمێنن."),
                               box, 8.5),
                          1);
        column->addWidget(box);
    }

    auto *buttons = new QHBoxLayout;
    m_cancel = new TextButton(ZELTO_I18N("پاشگەزبوونەوە"), content);
    m_cancel->setObjectName(QStringLiteral("cancelCustomerButton"));
    m_cancel->setMinimumHeight(42);
    // Rejecting leaves m_result empty, because submit() alone fills it.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_submit = iconButton(m_editing ? ZELTO_I18N("پاشەکەوتکردنی گۆڕانکاری") : ZELTO_I18N("زیادکردنی کڕیار"),
                          m_editing ? glyph::save : glyph::personAdd, content, true);
    m_submit->setObjectName(QStringLiteral("submitCustomerButton"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter in a field could
    // then press it. The opening balance field has its own connection to submit() for Enter.
    m_submit->setAutoDefault(false);
    connect(m_submit, &QPushButton::clicked, this, &CustomerEditorSheet::submit);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_submit, 2);
    column->addLayout(buttons);
    column->addStretch(1);

    alignToReadingSide(content);
}

void CustomerEditorSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    // Only a new customer starts with the cursor in the name. The zero timer puts the focus off
    // until the event loop runs again after the show event, and the guarded pointer covers a field
    // that is gone by then.
    if (!m_editing)
        QTimer::singleShot(0, m_name, [name = QPointer<QLineEdit>(m_name)] {
            if (name)
                name->setFocus();
        });
}

// Makes the checkable buttons act as one choice. A click has already toggled its own button, so
// every button is set again; clicking the chosen currency a second time leaves it checked.
void CustomerEditorSheet::chooseCurrency(const QString &code)
{
    m_values.openingCurrency = code;
    for (QPushButton *segment : m_segments)
        segment->setChecked(segment->property("code").toString() == code);
}

// Takes the untranslated source text: nameError() gives its translation, while the label receives
// the source itself. An empty text clears both and hides the label.
void CustomerEditorSheet::showNameError(const QString &kurdish)
{
    m_nameError = kurdish.isEmpty() ? QString() : tr_(kurdish);
    m_error->setSource(kurdish);
    m_error->setVisible(!kurdish.isEmpty());
}

void CustomerEditorSheet::submit()
{
    // Enter and the button both lead here, so a second call after a successful check is ignored.
    if (m_saving)
        return;
    m_values.name = m_name->text();
    if (m_values.name.trimmed().isEmpty()) {
        showNameError(ZELTO_I18N("ناوی کڕیار پێویستە."));
        return;
    }
    // Set only once the name has passed, so that a refused name can be corrected and submitted
    // again.
    m_saving = true;
    showNameError({});
    m_cancel->setEnabled(false);
    setButtonBusy(m_submit, true, m_editing ? glyph::save : glyph::personAdd);
    // Today's rate for the chosen currency is only a first value. For example, a stored opening of
    // 500 at rate 1400 keeps 1400 when just the phone is edited, even if this line gives 1500.
    double rate = format::baseRateForCurrency(m_values.openingCurrency, m_state.tomanPerUsd, m_state.usdRate);
    m_result = customer_form::editedCustomer(m_customer, m_values, rate);
    // An edit that leaves the opening balance and its currency alone keeps the opening's own rate.
    if (m_result && m_customer && m_customer->openingExchangeRate > 0
        && std::abs(m_result->openingBalance - m_customer->openingBalance) < 0.000001
        && m_result->openingCurrency == m_customer->openingCurrency)
        m_result->openingExchangeRate = m_customer->openingExchangeRate;
    accept();
}
