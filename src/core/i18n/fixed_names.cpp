/*
 * Turns a stored name into its wording in one of five languages, using a catalogue table that is
 * read once, on first use. isFixed and shown look up the trimmed name; shown then picks the form
 * at the index column gives for the language. A text the table does not hold comes back as stored,
 * untrimmed.
 */
#include "core/i18n/fixed_names.h"

#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"

#include <QHash>
#include <QStringList>

namespace ZeltoFixedNames {

namespace {

// Stored name → Kurdish, Arabic, Persian, English, Turkish.
const QHash<QString, QStringList> &table()
{
    static const QHash<QString, QStringList> names = [] {
        QHash<QString, QStringList> built;
        for (const QStringList &row : ZeltoCatalogs::readTableRows(QStringLiteral("catalog.fixed_names"))) {
            // Shorter rows are skipped, so each list holds exactly five forms and an index of 0 to
            // 4 is in range.
            if (row.size() >= 6)
                built.insert(row.at(0), row.mid(1, 5));
        }
        return built;
    }();
    return names;
}

int column(const QString &language)
{
    static const QStringList order = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"),
                                      QStringLiteral("en"), QStringLiteral("tr")};
    const qsizetype at = order.indexOf(ZeltoI18n::normalizeLanguage(language.isEmpty() ? ZeltoI18n::language() : language));
    return at < 0 ? 3 : int(at); // a registered pack reads the English form
}

const QString kWalletJoin = QStringLiteral(" \u2022 ");

} // namespace

bool isFixed(const QString &stored)
{
    return table().contains(stored.trimmed());
}

QString shown(const QString &stored, const QString &language)
{
    const QString key = stored.trimmed();
    if (auto it = table().constFind(key); it != table().constEnd())
        return it.value().at(column(language));
    const qsizetype join = key.indexOf(kWalletJoin);
    // Above 0 rules out both no bullet (-1) and an empty head (0).
    if (join > 0) {
        const QString head = key.left(join);
        if (auto it = table().constFind(head); it != table().constEnd())
            return it.value().at(column(language)) + key.mid(join);
    }
    return stored;
}

} // namespace ZeltoFixedNames
