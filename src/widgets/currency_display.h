#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>

#include <functional>
#include <optional>

class QBoxLayout;
class QPushButton;
class Text;

// One amount (base currency) shown in a currency, with a label and an icon, tinted with a colour.
class CurrencyAmountCard : public QFrame
{
    Q_OBJECT

public:
    CurrencyAmountCard(double amount, const QString &currency, double usdRate, double tomanPerUsd,
                       const QString &label, char16_t icon, const QColor &color, QWidget *parent = nullptr);

    QString amountText() const;
    QString currency() const { return m_currency; }
    QString labelText() const;

private:
    QString m_currency;
    Text *m_label;
    Text *m_amount;
};

// An amount in the language's local currency and in US dollars (English: dollars only); side by
// side from 470 px of width, stacked below.
class DualCurrencyBreakdown : public QFrame
{
    Q_OBJECT

public:
    DualCurrencyBreakdown(double amount, const QString &language, double usdRate, double tomanPerUsd,
                          const std::optional<QString> &localLabel = std::nullopt,
                          const std::optional<QString> &usdLabel = std::nullopt, QWidget *parent = nullptr);

    QList<CurrencyAmountCard *> cards() const { return m_cards; }
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<CurrencyAmountCard *> m_cards;
    QBoxLayout *m_layout;
};

// A compact row of the currencies offered for a language; a tap reports the tapped code.
class ProfessionalCurrencySelector : public QFrame
{
    Q_OBJECT

public:
    ProfessionalCurrencySelector(const QString &language, const QString &selected,
                                 std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    QStringList offeredCodes() const { return m_codes; }
    QString highlightedCode() const { return m_highlighted; }
    QPushButton *segment(const QString &code) const;

private:
    QStringList m_codes;
    QString m_highlighted;
    QList<QPushButton *> m_segments;
};

// Currency helpers of these elements (unconfigured-runtime rules of the money formatting).
namespace currency_display {
QString primaryLocalCurrencyForLanguage(const QString &language);
QStringList commercialCurrenciesForLanguage(const QString &language);
QString currencyNativeLabel(const QString &currency, const QString &language);
QString currencyCompactLabel(const QString &currency, const QString &language);
QString localizedSingleMoney(double baseAmount, const QString &currency, double usdRate, double tomanPerUsd,
                             const QString &language = {});
} // namespace currency_display
