#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// A text in the four built-in interface languages; the Kurdish text is also the source that
// language packs translate.
struct AppLocalizedLabel
{
    QString ku;
    QString ar;
    QString fa;
    QString en;

    // The text for a language code: ku, ar, fa and en their own; tr and pack languages through the
    // translation engine, else English.
    QString resolve(const QString &language) const;
};

// Listing order of every menu.
enum class AppModuleGroup { daily, finance, operations, enterprise, system };

enum class AppModuleTone { gold, blue, green, orange, purple, red };

// The accent colour (ARGB) of a tone.
std::uint32_t appModuleToneColor(AppModuleTone tone);

// One section of the application, addressed by its home-shell page index.
struct AppModuleDefinition
{
    int id = 0;
    QString key;
    AppModuleGroup group = AppModuleGroup::system;
    char16_t icon = 0; // Material icon code point
    AppModuleTone tone = AppModuleTone::gold;
    AppLocalizedLabel title;
    AppLocalizedLabel subtitle;
    QString commandLabel;

    QString localizedTitle(const QString &language) const { return title.resolve(language); }
    QString localizedSubtitle(const QString &language) const { return subtitle.resolve(language); }
    // The command label in English only.
    QString localizedCommandLabel(const QString &language) const;
};

// The constant table of the application's sections and its queries.
class AppModuleRegistry
{
public:
    static const QList<AppModuleDefinition> &modules();
    // Every row whose key does not begin with "_retired_".
    static const QList<AppModuleDefinition> &visibleModules();
    static QList<AppModuleDefinition> inGroup(AppModuleGroup group);
    // The visible rows except the dashboard.
    static const QList<AppModuleDefinition> &quickStartModules();
    static int maxPageIndex();
    // The row of a page, or nullptr (pages 34 and 35).
    static const AppModuleDefinition *byId(int id);
    static const QList<AppModuleGroup> &groups();
    static const AppLocalizedLabel &groupTitle(AppModuleGroup group);
    static const AppLocalizedLabel &groupSubtitle(AppModuleGroup group);
    // The registry's share of the Kurdish texts against which a language pack is measured, in
    // first-added order without repeats.
    static QStringList languagePackCanonicalKeys();
};
