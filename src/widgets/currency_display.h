#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>

#include <functional>
#include <optional>

class QBoxLayout;
class QPushButton;
class QLabel;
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
    // Shows another amount, currency, label, icon or colour in the same card.
    void setAmount(double amount, const QString &currency, double usdRate, double tomanPerUsd, const QString &label, char16_t icon,
              const QColor &color);

private:
    QString m_currency;
    QLabel *m_icon;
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

    // The cards shown: the local currency's and the dollar's (the dollar's only in English).
    QList<CurrencyAmountCard *> cards() const;
    bool sideBySide() const;
    // Shows another amount or language in the same cards (English keeps the local card hidden).
    void setAmount(double amount, const QString &language, double usdRate, double tomanPerUsd,
                   const std::optional<QString> &localLabel = std::nullopt, const std::optional<QString> &usdLabel = std::nullopt);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CurrencyAmountCard *m_local;
    CurrencyAmountCard *m_usd;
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
    // Offers the currencies of another language and highlights another code in the same row: a
    // segment is made or dropped only when the number of currencies offered changes.
    void setChoice(const QString &language, const QString &selected);

private:
    std::function<void(const QString &)> m_onChanged;
    QStringList m_codes;
    QString m_highlighted;
    QList<QPushButton *> m_segments;
};

// Currency labels and amount text of these elements; the offered and local currencies are those of
// the money formatting (format::commercialCurrenciesForLanguage, format::primaryLocalCurrencyForLanguage).
namespace currency_display {
QString currencyNativeLabel(const QString &currency, const QString &language);
QString currencyCompactLabel(const QString &currency, const QString &language);
QString localizedSingleMoney(double baseAmount, const QString &currency, double usdRate, double tomanPerUsd,
                             const QString &language = {});
} // namespace currency_display
