/*
 * Builds and reads the entry fields of dialogs whose combo boxes carry a row id behind a readable
 * label. The two fill functions store the id as item data; chosenId takes it back out and selectId
 * finds the entry again. An entry with an invalid QVariant means "no choice", so fillers and
 * readers must agree on that.
 */
#include "screens/tax/tax_centre_forms.h"

#include "core/i18n/stored_word_groups.h"
#include "widgets/date_field.h"

#include <QComboBox>
#include <QDateEdit>

#include <cmath>

namespace tax_forms {

QDateEdit *dateRow(QWidget *parent, const char *objectName, const QDate &initial)
{
    auto *edit = new DateField(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    edit->setDate(initial);
    return edit;
}

void fillTaxCodes(QComboBox *box, const QList<QVariantMap> &codes)
{
    for (const QVariantMap &code : codes) {
        static const ZeltoStoredWords::Group words(QStringLiteral("tax_word"));
        box->addItem(ZeltoStoredWords::text(code.value(QStringLiteral("tax_code")).toString()) + QStringLiteral(" • ")
                         + words.text(code.value(QStringLiteral("category")).toString()),
                     code.value(QStringLiteral("id")).toLongLong());
    }
}

void fillExemptions(QComboBox *box, const QList<QVariantMap> &exemptions, const QString &noneLabel)
{
    box->addItem(noneLabel, QVariant());
    for (const QVariantMap &exemption : exemptions) {
        box->addItem(exemption.value(QStringLiteral("exemption_code")).toString() + QStringLiteral(" • ")
                         + exemption.value(QStringLiteral("description")).toString(),
                     exemption.value(QStringLiteral("id")).toLongLong());
    }
}

// The first STANDARD row decides: if its id is unusable the result is none, and later rows are not
// tried.
std::optional<qint64> standardCodeId(const QList<QVariantMap> &codes)
{
    for (const QVariantMap &code : codes) {
        if (code.value(QStringLiteral("tax_code")).toString() == QLatin1String("STANDARD"))
            return storedId(code, QStringLiteral("id"));
    }
    return std::nullopt;
}

std::optional<qint64> chosenId(const QComboBox *box)
{
    const QVariant data = box->currentIndex() >= 0 ? box->currentData() : QVariant();
    if (!data.isValid() || data.isNull())
        return std::nullopt;
    return data.toLongLong();
}

void selectId(QComboBox *box, std::optional<qint64> id)
{
    // An id the box does not hold gives -1 from findData and clears the selection. Without an id,
    // entry 0 is taken only if it carries no data, so a box of tax codes ends up with nothing
    // selected.
    box->setCurrentIndex(id ? box->findData(*id) : (box->count() > 0 && !box->itemData(0).isValid() ? 0 : -1));
}

void selectText(QComboBox *box, const QString &value, const QString &fallback)
{
    const int index = box->findData(value);
    box->setCurrentIndex(index >= 0 ? index : box->findData(fallback));
}

std::optional<qint64> storedId(const QVariantMap &row, const QString &key)
{
    const QVariant value = row.value(key);
    bool ok = false;
    // Going through double accepts numbers stored as text and cuts fractions: 7.9 gives 7, while
    // 0.5 is below 1 and gives none.
    const double number = value.toDouble(&ok);
    if (value.isNull() || !ok || !std::isfinite(number) || number < 1)
        return std::nullopt;
    return qint64(number);
}

} // namespace tax_forms
