/*
 * Shows one base-currency amount in other currencies, and lets the user pick a currency.
 * localizedSingleMoney() converts and labels the amount; CurrencyAmountCard displays the result,
 * DualCurrencyBreakdown pairs a local card with a dollar card, and ProfessionalCurrencySelector
 * offers the currencies of a language as a row of buttons. The constructors create the widgets and
 * then call the same setter that later updates use, so both go through one path. The setters reuse
 * the existing widgets and mostly compare before they write, which keeps repeated updates cheap.
 */
#include "widgets/currency_display.h"

#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/format/bidi.h"
#include "core/theme/zelto_theme.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>


namespace currency_display {

// The labels are the money formatting's, but for one rule of these elements: the dinar's sign is
// Arabic script, so a left-to-right language reads its code.
QString currencyNativeLabel(const QString &currency, const QString &language)
{
    const QString code = format::normalizeCurrency(currency);
    const QString lang = ZeltoI18n::normalizeLanguage(language);
    // Turkish is left out of the rule here although it is written left to right: it takes the
    // money formatting's label, while English gets "IQD".
    if (code == QLatin1String("IQD") && lang != QLatin1String("tr") && !ZeltoI18n::isRtlLanguage(lang))
        return code;
    return format::currencyNativeLabel(code, lang);
}

// Has no exception for Turkish, unlike currencyNativeLabel(), so a dinar amount in Turkish carries
// the code "IQD".
QString currencyCompactLabel(const QString &currency, const QString &language)
{
    const QString code = format::normalizeCurrency(currency);
    const QString lang = ZeltoI18n::normalizeLanguage(language);
    if (code == QLatin1String("IQD") && !ZeltoI18n::isRtlLanguage(lang))
        return code;
    return format::currencyCompactLabel(code, lang);
}

// The rate is the worth of one unit of the currency in the base currency, so the amount is divided
// by it: 150000 at a rate of 1500 gives 100. An empty language means the application's current one
// at the time of the call.
QString localizedSingleMoney(double baseAmount, const QString &currency, double usdRate, double tomanPerUsd,
                             const QString &language)
{
    const QString code = format::normalizeCurrency(currency);
    const QString lang = language.isEmpty() ? ZeltoI18n::language() : language;
    const double rate = format::baseRateForCurrency(code, tomanPerUsd, usdRate);
    const QString label = currencyCompactLabel(code, lang);
    // Also keeps the division below from a zero rate; the dash tells a missing rate apart from an
    // amount of zero.
    if (rate <= 0)
        return QStringLiteral("— ") + label;
    // A configured profile gives the decimals and separators; before that, the plain money text.
    return format::currencyAmount(baseAmount / rate, code) + QLatin1Char(' ') + label;
}

} // namespace currency_display

namespace {

QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

} // namespace

CurrencyAmountCard::CurrencyAmountCard(double amount, const QString &currency, double usdRate, double tomanPerUsd,
                                       const QString &label, char16_t icon, const QColor &color, QWidget *parent)
    : QFrame(parent)
{
    // The style sheet in setAmount() selects by this name, so a card that is renamed loses its
    // background and border.
    setObjectName(QStringLiteral("CurrencyAmountCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    m_icon = new QLabel(this);
    m_icon->setAccessibleName(QString());
    m_icon->setFixedSize(36, 36);
    row->addWidget(m_icon);
    auto *column = new QVBoxLayout;
    m_label = new Text(QString(), this);
    m_label->setProperty("role", QStringLiteral("muted"));
    m_label->setElided(true);
    column->addWidget(m_label);
    m_amount = new Text(QString(), this);
    m_amount->setElided(true);
    column->addWidget(m_amount);
    row->addLayout(column, 1);
    // The texts, the glyph and the colours were left blank above; this call fills them in.
    setAmount(amount, currency, usdRate, tomanPerUsd, label, icon, color);
}

// Safe to call repeatedly with new values: parts that have not changed are skipped, apart from the
// amount's producer, which is set anew on each call.
void CurrencyAmountCard::setAmount(double amount, const QString &currency, double usdRate, double tomanPerUsd, const QString &label,
                              char16_t icon, const QColor &color)
{
    m_currency = currency;
    const QString sheet = QStringLiteral("#CurrencyAmountCard { background: %1; border: 1px solid %2; border-radius: 18px; }")
                              .arg(rgba(tinted(color, 0.08)), rgba(tinted(color, 0.30)));
    // Setting a style sheet makes Qt style the card and its children again even when the string is
    // the same, hence the comparison.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    // The icon is drawn again only for another glyph or colour (each drawing restyles it).
    const QString drawn = QString::number(icon) + QLatin1Char(' ') + ZeltoContrast::readable(color, 3.6).name(QColor::HexArgb);
    if (m_icon->property("drawnIcon").toString() != drawn) {
        // The key joins the glyph's number with the readable shade, so the icon is also redrawn
        // when the same colour now yields another shade.
        m_icon->setProperty("drawnIcon", drawn);
        icons::setLabelGlyph(m_icon, icon, color, 20);
    }
    // Compared with source(), the label as it was set, because the text on display may be
    // shortened.
    if (m_label->source() != label)
        m_label->setSource(label);
    // The lambda copies the amount, the currency and the rates, so a changed rate shows only after
    // another setAmount(). No language is passed, so each run takes the one current at that
    // moment. The isolates keep number and label together within text of the other direction.
    m_amount->setProducer([=] {
        return format::isolated(currency_display::localizedSingleMoney(amount, currency, usdRate, tomanPerUsd));
    });
    // The colour as ink: deepened on the light theme so it reads on its own tint.
    const QString ink = QStringLiteral("color: %1; font-weight: 800;").arg((isLightTheme ? color.darker(175) : color).name());
    // darker(175) divides the colour's HSV value by 1.75, so 210 becomes 120 on the light theme.
    if (m_amount->styleSheet() != ink)
        m_amount->setStyleSheet(ink);
}

// The amount is elided, so text() may be a shortened form; a tool tip, when there is one, is taken
// instead. The isolates that the producer added are stripped again.
QString CurrencyAmountCard::amountText() const
{
    return format::withoutIsolates(m_amount->toolTip().isEmpty() ? m_amount->text() : m_amount->toolTip());
}

QString CurrencyAmountCard::labelText() const
{
    return m_label->toolTip().isEmpty() ? m_label->text() : m_label->toolTip();
}

// Both cards start with placeholders, an amount of 0 in USD; the setAmount() at the end supplies
// the real currency and labels.
DualCurrencyBreakdown::DualCurrencyBreakdown(double amount, const QString &language, double usdRate,
                                             double tomanPerUsd, const std::optional<QString> &localLabel,
                                             const std::optional<QString> &usdLabel, QWidget *parent)
    : QFrame(parent)
    , m_local(new CurrencyAmountCard(0, QStringLiteral("USD"), usdRate, tomanPerUsd, {}, icons::glyph::wallet, ZeltoColors::green, this))
    , m_usd(new CurrencyAmountCard(0, QStringLiteral("USD"), usdRate, tomanPerUsd, {}, icons::glyph::dollar, ZeltoColors::blue, this))
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_layout->addWidget(m_local, 1);
    m_layout->addWidget(m_usd, 1);
    setAmount(amount, language, usdRate, tomanPerUsd, localLabel, usdLabel);
}

QList<CurrencyAmountCard *> DualCurrencyBreakdown::cards() const
{
    // isHidden() reflects the setHidden() call in setAmount() even while the breakdown is not on
    // screen, when isVisible() would be false for both cards.
    if (m_local->isHidden())
        return {m_usd};
    return {m_local, m_usd};
}

// English shows the dollar card alone. The labels are optional, and an empty string that is passed
// in still counts as a label; only an absent one is replaced by the currency's name.
void DualCurrencyBreakdown::setAmount(double amount, const QString &language, double usdRate, double tomanPerUsd,
                                      const std::optional<QString> &localLabel, const std::optional<QString> &usdLabel)
{
    const QString lang = language.trimmed().toLower();
    const bool english = lang == QLatin1String("en");
    QString local = format::primaryLocalCurrencyForLanguage(language);
    std::optional<QString> label = localLabel;
    if (!(format::baseRateForCurrency(local, tomanPerUsd, usdRate) > 0)) {
        // The language's own currency has no rate yet (toman, lira): the amount stands in the base
        // currency rather than vanishing behind a dash.
        local = GlobalMoneyRuntime::baseCurrency();
        // The caller's label was meant for the currency just replaced, so it is dropped and the
        // base currency's own label is used. The test above is written as "not greater than zero"
        // so that a NaN rate lands here too.
        label.reset();
    }
    m_local->setHidden(english);
    // The local card is filled even while hidden, so it is up to date when a later call shows it.
    m_local->setAmount(amount, local, usdRate, tomanPerUsd, label.value_or(currency_display::currencyNativeLabel(local, language)),
                  icons::glyph::wallet, ZeltoColors::green);
    const QString dollar = english ? QStringLiteral("USD") : language == QLatin1String("fa") ? QStringLiteral("دلار") : QStringLiteral("USD");
    m_usd->setAmount(amount, QStringLiteral("USD"), usdRate, tomanPerUsd, usdLabel.value_or(dollar), icons::glyph::dollar, ZeltoColors::blue);
}

// Holds for right-to-left languages as well: Qt mirrors the row on screen but direction() stays
// LeftToRight.
bool DualCurrencyBreakdown::sideBySide() const
{
    return m_layout->direction() == QBoxLayout::LeftToRight;
}

void DualCurrencyBreakdown::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Depends on the width alone, so the extra height of stacked cards cannot flip it back: 470
    // pixels give a row, 469 a column.
    m_layout->setDirection(event->size().width() >= 470 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

ProfessionalCurrencySelector::ProfessionalCurrencySelector(const QString &language, const QString &selected,
                                                           std::function<void(const QString &)> onChanged,
                                                           QWidget *parent)
    : QFrame(parent)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("ProfessionalCurrencySelector"));
    setStyleSheet(QStringLiteral("#ProfessionalCurrencySelector { border: 1px solid %1; border-radius: 14px; }")
                      .arg(rgba(tinted(ZeltoColors::muted, 0.35))));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // Needs the row layout created above, since setChoice() adds its buttons to layout().
    setChoice(language, selected);
}

// Updates the buttons in place and does not call the callback. A click only reports its code; the
// highlight moves when setChoice() is called with the new selection.
void ProfessionalCurrencySelector::setChoice(const QString &language, const QString &selected)
{
    m_codes = format::commercialCurrenciesForLanguage(language);
    const QString normalized = format::normalizeCurrency(selected);
    // A selection that the language does not offer falls back to the first code, or to an empty
    // string when the list is empty.
    m_highlighted = m_codes.contains(normalized) ? normalized : m_codes.value(0);
    // Going from three currencies to two deletes the last button and renames the others below;
    // deleting a button also takes it out of the layout.
    while (m_segments.size() > m_codes.size())
        delete m_segments.takeLast();
    while (m_segments.size() < m_codes.size()) {
        auto *segment = new QPushButton(this);
        // The segment reports the code it shows when tapped.
        connect(segment, &QPushButton::clicked, this, [this, segment] {
            if (m_onChanged)
                m_onChanged(segment->objectName());
        });
        m_segments.append(segment);
        static_cast<QBoxLayout *>(layout())->addWidget(segment, 1);
    }
    for (qsizetype i = 0; i < m_codes.size(); ++i) {
        const QString &code = m_codes[i];
        QPushButton *segment = m_segments[i];
        // The click handler reads this name when it runs, so a reused button reports its present
        // code and not the one it was created for.
        segment->setObjectName(code);
        const QString label = currency_display::currencyNativeLabel(code, language);
        if (segment->text() != label)
            segment->setText(label);
        // The chosen currency is a solid gold segment; the others are plain readable text.
        const QString sheet = code == m_highlighted
                                  ? QStringLiteral("background: %1; color: %2; border: none; border-radius: 10px; padding: 6px 12px;"
                                                   " font-weight: 900;")
                                        .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name())
                                  : QStringLiteral("background: transparent; color: %1; border: none; padding: 6px 12px;")
                                        .arg(ZeltoContrast::mutedText().name());
        if (segment->styleSheet() != sheet)
            segment->setStyleSheet(sheet);
    }
}

// Matches the code exactly as setChoice() stored it, without normalizing, and returns null for a
// currency that is not on offer.
QPushButton *ProfessionalCurrencySelector::segment(const QString &code) const
{
    for (auto *segment : m_segments) {
        if (segment->objectName() == code)
            return segment;
    }
    return nullptr;
}
