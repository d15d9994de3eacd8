/*
 * Picks, loads and registers the font faces for a document in one of five languages, and maps the
 * language enum to its codes and labels. load() normalises the code, looks up its row in
 * fontChoices(), reads and checks each asset that loadList() names, registers the bytes and sorts
 * the faces into a PdfFontSet. createTheme() passes the base, bold and fallback faces on, and
 * PdfTheme::font() turns one face into a QFont. Registration goes through caches that threads
 * share under one mutex. An unknown language code ends up as Kurdish instead of an error.
 */
#include "services/pdf/pdf_font_service.h"

#include "core/errors.h"
#include "services/pdf/pdf_assets.h"
#include "services/pdf/pdf_canvas.h"

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>
#include <QtEndian>

#include <mutex>

namespace invoice_language {

namespace {
struct Row
{
    InvoiceLanguage language;
    const char *code;
    const char *shortLabel;
    const char *nativeName;
};
// The rows stand in the order of the InvoiceLanguage values, because row() uses the enum value as
// an index. A language added or moved in the enum needs the same change here.
const Row rows[] = {
    {InvoiceLanguage::kurdish, "ku", "KU", "کوردی"},
    {InvoiceLanguage::arabic, "ar", "AR", "العربية"},
    {InvoiceLanguage::persian, "fa", "FA", "فارسی"},
    {InvoiceLanguage::english, "en", "EN", "English"},
    {InvoiceLanguage::turkish, "tr", "TR", "Türkçe"},
};
const Row &row(InvoiceLanguage language)
{
    return rows[int(language)];
}
} // namespace

QString code(InvoiceLanguage language)
{
    return QString::fromLatin1(row(language).code);
}

InvoiceLanguage fromCode(const QString &code)
{
    // The whole code has to match: " AR " gives Arabic, while "ar-IQ" gives Kurdish here, though
    // normalizeLanguageCode() would cut it to "ar". The loop passes over Kurdish because that is
    // the result anyway when nothing matches.
    const QString normalized = code.trimmed().toLower();
    for (const Row &r : rows) {
        if (r.language != InvoiceLanguage::kurdish && normalized == QLatin1String(r.code))
            return r.language;
    }
    return InvoiceLanguage::kurdish;
}

bool isRtl(InvoiceLanguage language)
{
    return language == InvoiceLanguage::kurdish || language == InvoiceLanguage::arabic
        || language == InvoiceLanguage::persian;
}

QString shortLabel(InvoiceLanguage language)
{
    return QString::fromLatin1(row(language).shortLabel);
}

QString nativeName(InvoiceLanguage language)
{
    return QString::fromUtf8(row(language).nativeName);
}

} // namespace invoice_language

namespace {

struct FontChoice
{
    const char *code;
    QString base;
    QString bold;
    QStringList fallback;
};

const QList<FontChoice> &fontChoices()
{
    using S = PdfFontService;
    // Persian has a single face, which fills both the base and the bold slot. The first row is
    // also the default of choiceFor(), so "ku" must stay on top.
    static const QList<FontChoice> table = {
        {"ku", S::naskhRegular, S::naskhBold, {S::persian, S::invoiceBold, S::latinRegular}},
        {"ar", S::naskhRegular, S::naskhBold, {S::persian, S::invoiceBold, S::latinRegular}},
        {"fa", S::persian, S::persian, {S::naskhRegular, S::invoiceBold, S::latinRegular}},
        {"en", S::latinRegular, S::latinBold, {S::naskhRegular, S::persian, S::invoiceBold}},
        {"tr", S::latinRegular, S::latinBold, {S::naskhRegular, S::persian, S::invoiceBold}},
    };
    return table;
}

const FontChoice &choiceFor(const QString &normalizedCode)
{
    for (const FontChoice &choice : fontChoices()) {
        if (normalizedCode == QLatin1String(choice.code))
            return choice;
    }
    return fontChoices().first();
}

bool isBoldAsset(const QString &assetPath)
{
    return assetPath.endsWith(QLatin1String("-Bold.ttf"));
}

// Registers the face with the font database once per distinct content and returns its family.
// Documents are built on several threads at once. The bytes handed in again (assets are read once
// and shared) are known by their address, so their content is hashed only once; they are kept
// with their family, so that no other bytes can come to stand at that address.
QString registerFace(const QString &assetPath, const QByteArray &bytes)
{
    static std::mutex lock;
    static QHash<QByteArray, QString> families;
    static QHash<const char *, std::pair<QByteArray, QString>> seen;
    // Held through hashing and registration, so that two threads with the same content cannot both
    // register it. A face that fails is not stored, and a later call tries it again.
    const std::lock_guard guard(lock);
    if (const auto found = seen.constFind(bytes.constData());
        found != seen.constEnd() && found->first.size() == bytes.size())
        return found->second;
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    auto family = families.constFind(key);
    if (family == families.constEnd()) {
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        const QStringList names = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (names.isEmpty())
            throw FormatError(QStringLiteral("Unsupported PDF font format: ") + assetPath);
        pdf::registerFontData(bytes);
        family = families.insert(key, names.first());
    }
    // Equal bytes at another address get here with the family found by their hash, and receive an
    // entry of their own that spares the hashing next time.
    seen.insert(bytes.constData(), {bytes, *family});
    return *family;
}

} // namespace

QFont PdfTheme::font(const PdfFont &face, double size) const
{
    QFont font;
    // The face's own family goes first because Qt tries the families in order when a character is
    // missing from one.
    QStringList families{face.family};
    for (const PdfFont &extra : fallback) {
        if (!families.contains(extra.family))
            families.append(extra.family);
    }
    font.setFamilies(families);
    font.setWeight(face.bold ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setPointSizeF(size);
    font.setKerning(true);
    return font;
}

bool PdfFontSet::isRtl() const
{
    // Compares exactly, so languageCode must have the normalised form that load() stores; "AR"
    // would not count as right-to-left.
    return languageCode == QLatin1String("ku") || languageCode == QLatin1String("ar")
        || languageCode == QLatin1String("fa");
}

PdfTheme PdfFontSet::createTheme() const
{
    return PdfTheme{base, bold, fallback};
}

QString PdfFontService::normalizeLanguageCode(const QString &code)
{
    // " en_US" is trimmed and lowered to "en_us", then cut to "en". An empty code, or one that
    // starts with a separator, leaves nothing to match and gives "ku".
    QString normalized = code.trimmed().toLower();
    static const QRegularExpression separator(QStringLiteral("[-_]"));
    const qsizetype cut = normalized.indexOf(separator);
    if (cut >= 0)
        normalized.truncate(cut);
    if (normalized == QLatin1String("ar") || normalized == QLatin1String("en") || normalized == QLatin1String("tr"))
        return normalized;
    if (normalized == QLatin1String("fa") || normalized == QLatin1String("prs"))
        return QStringLiteral("fa");
    return QStringLiteral("ku");
}

QByteArray PdfFontService::_loadAndValidate(const QString &assetPath)
{
    QByteArray bytes;
    try {
        bytes = PdfAssets::read(assetPath);
    } catch (const std::exception &error) {
        throw FileSystemError(QStringLiteral("Required PDF font asset could not be loaded: ") + assetPath
                              + QLatin1Char('\n') + QString::fromUtf8(error.what()));
    }
    // Checked before the tag, since reading the tag takes four bytes from the start.
    if (bytes.size() < 12)
        throw FormatError(QStringLiteral("Invalid or empty PDF font asset: ") + assetPath);
    // Four tags pass here, but subsetTrueType() works only with the first and the third of them
    // and returns nothing for the other two.
    const quint32 tag = qFromBigEndian<quint32>(bytes.constData());
    if (tag != 0x00010000 && tag != 0x4F54544F && tag != 0x74727565 && tag != 0x74797031)
        throw FormatError(QStringLiteral("Unsupported PDF font format: ") + assetPath);
    return bytes;
}

QStringList PdfFontService::loadList(const QString &languageCode)
{
    const FontChoice &choice = choiceFor(normalizeLanguageCode(languageCode));
    // For "fa" the list starts with seven entries and ends with five: the Persian face,
    // naskhRegular, invoiceBold, latinRegular and latinBold. Removing duplicates keeps the first
    // occurrence, so the order stands.
    QStringList list{choice.base, choice.bold};
    list += choice.fallback;
    list << latinRegular << latinBold;
    list.removeDuplicates();
    return list;
}

PdfFontSet PdfFontService::load(const QString &languageCode)
{
    const QString code = normalizeLanguageCode(languageCode);
    const FontChoice &choice = choiceFor(code);
    // Every asset is read and checked before the first is registered, so a missing or malformed
    // file throws with nothing registered by this call.
    QHash<QString, QByteArray> loaded;
    for (const QString &path : loadList(code))
        loaded.insert(path, _loadAndValidate(path));

    QHash<QString, PdfFont> faces;
    for (auto it = loaded.constBegin(); it != loaded.constEnd(); ++it)
        faces.insert(it.key(), PdfFont{it.key(), registerFace(it.key(), it.value()), isBoldAsset(it.key())});

    PdfFontSet set;
    set.languageCode = code;
    set.base = faces.value(choice.base);
    set.bold = faces.value(choice.bold);
    set.latin = faces.value(latinRegular);
    set.latinBold = faces.value(latinBold);
    // Base and bold are kept out of the fallback list, as they already have their own places in
    // the set.
    for (const QString &path : choice.fallback) {
        if (path != choice.base && path != choice.bold)
            set.fallback.append(faces.value(path));
    }
    return set;
}
