/*
 * Hands finished PDF bytes to the installed presenter for preview, sharing and printing, and
 * prepares small values that go with a document: titles, file names, currency labels, a
 * verification code, a logo and social links. The preview, share, print and language calls go
 * through one accessor that throws when no presenter is installed. The social part turns a free
 * line of text plus a website into entries, finding for each a kind, a shown value and, where one
 * can be built, a web address. The methods here keep no state between calls.
 */
#include "services/pdf/pdf_service.h"

#include "core/errors.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_i18n.h"
#include "core/text_safety.h"
#include "platform/pdf_presenter.h"
#include "services/images/safe_image_upload_service.h"
#include "services/pdf/pdf_kit.h"

#include <QCryptographicHash>
#include <QRegularExpression>

// A label of blanks counts as missing and gives way to the product's; any other is returned as it
// was typed, with its outer spaces.
QString pdfdoc::SaleLine::effectiveUnitLabel() const
{
    return unitLabel.trimmed().isEmpty() ? product.unitLabel : unitLabel;
}

// Same rule as for a sale line.
QString pdfdoc::PurchaseLine::effectiveUnitLabel() const
{
    return unitLabel.trimmed().isEmpty() ? product.unitLabel : unitLabel;
}

namespace {

// Looked up anew on each call, so a presenter installed or replaced later is picked up.
PdfPresenter &presenter()
{
    PdfPresenter *installed = PdfPresenter::installed();
    if (!installed)
        throw StateError(QStringLiteral("PDF preview, share and print are not available"));
    return *installed;
}

} // namespace

// Joins the parts without cleaning them: prefix INV and number 42 give INV_42.pdf.
QString PdfService::fileName(const QString &number, const QString &prefix)
{
    return prefix + QLatin1Char('_') + number + QStringLiteral(".pdf");
}

QString PdfService::safeFileName(const QString &fileName)
{
    // The extension goes to the helper as a separate argument, so it is cut from the stem first,
    // in any letter case. Just one is removed: a.pdf.pdf leaves a.pdf.
    QString stem = fileName;
    if (stem.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        stem.chop(4);
    return core::safeFileName(stem, QStringLiteral("pdf"));
}

// The number is used only when no screen title is given at all; an empty title still counts as
// given.
QString PdfService::previewTitle(const QString &number, const std::optional<QString> &screenTitle)
{
    if (!screenTitle)
        return QStringLiteral("PDF • ") + number;
    // A title composed of a caption and a number ("Supplier Purchase • PUR-7") is known to the
    // catalogues by its caption: each part is translated by itself when the whole is not.
    QString title = ZeltoI18n::translate(*screenTitle);
    static const QString separator = QStringLiteral(" • ");
    // An unchanged result is taken to mean that the catalogues do not know the whole title.
    if (title == *screenTitle && title.contains(separator)) {
        QStringList parts = title.split(separator);
        // Blank parts stay in the list, so joining restores the same number of separators.
        for (QString &part : parts) {
            if (!part.trimmed().isEmpty())
                part = ZeltoI18n::translate(part);
        }
        title = parts.join(separator);
    }
    return QStringLiteral("PDF • ") + title;
}

// The number serves twice: in the file name, and in the title when there is no screen title.
void PdfService::previewBytes(QObject *context, const QByteArray &bytes, const QString &number,
                              const std::optional<QString> &screenTitle, const QString &fileNamePrefix)
{
    presenter().preview(context, bytes, previewTitle(number, screenTitle), fileName(number, fileNamePrefix));
}

void PdfService::shareBytes(const QByteArray &bytes, const QString &number, const QString &fileNamePrefix)
{
    presenter().share(bytes, fileName(number, fileNamePrefix));
}

void PdfService::printBytes(const QByteArray &bytes)
{
    presenter().print(bytes, QStringLiteral("Document"));
}

// Languages travel to the presenter and back as their codes. No answer from it gives nullopt,
// which callers have to tell apart from a chosen language.
std::optional<InvoiceLanguage> PdfService::chooseDocumentLanguage(QObject *context, const QString &title,
                                                                  std::optional<InvoiceLanguage> preselected)
{
    QList<PdfPresenter::LanguageChoice> choices;
    for (InvoiceLanguage language : invoice_language::all)
        choices.append({invoice_language::code(language), invoice_language::shortLabel(language),
                        invoice_language::nativeName(language)});
    const auto chosen = presenter().chooseLanguage(
        context, title, choices,
        preselected ? std::optional(invoice_language::code(*preselected)) : std::nullopt);
    if (!chosen)
        return std::nullopt;
    return invoice_language::fromCode(*chosen);
}

// Takes the first 10 bytes of the SHA-256 hash as 20 capital hexadecimal digits. The hash covers
// the compact JSON text, so a change in a field's name, value or written form gives another code.
QString PdfService::_verificationCode(const core::JsonValue &fields)
{
    const QByteArray digest =
        QCryptographicHash::hash(fields.toCompactText().toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(10).toHex()).toUpper();
}

QString PdfService::_pdfCurrencyLabel(const QString &currency, InvoiceLanguage language)
{
    const QString code = format::normalizeCurrency(currency);
    // English and Turkish get Latin labels; the other languages take the branch in Arabic script.
    const bool latin = language == InvoiceLanguage::english || language == InvoiceLanguage::turkish;
    if (code == QLatin1String("USD"))
        return QStringLiteral("$");
    if (code == QLatin1String("TOMAN"))
        return latin ? QStringLiteral("TOMAN") : QStringLiteral("تومان");
    if (code == QLatin1String("IQD")) {
        if (latin)
            return QStringLiteral("IQD");
        return language == InvoiceLanguage::persian ? QStringLiteral("دینار عراق") : QStringLiteral("د.ع");
    }
    // For a currency without a known symbol the code itself is shown, so the label does not
    // vanish.
    return GlobalMoneyRuntime::symbols().value(code, code);
}

// Gives nullopt for data that is refused or does not load as an image, so a bad logo does not
// raise an error here.
std::optional<QImage> PdfService::_dataUriLogo(const QString &dataUri)
{
    // A safe image data URI only: its exact PNG or JPEG header and bytes of the declared kind.
    const std::optional<QByteArray> bytes = SafeImageUploadService::decodeDataUri(dataUri, 1126400);
    QImage image;
    if (!bytes || !image.loadFromData(*bytes) || image.isNull())
        return std::nullopt;
    return image;
}

// ---------------------------------------------------------------------------------------------
// Social entries of the footer

namespace {

// The internal key, the caption and the short mark of one kind of entry.
struct SocialKind
{
    const char *kind;
    const char *label;
    const char *mark;
};

// The general "social" kind has to stay at index 6, because `socialKind` returns that element for
// unknown keys.
const SocialKind socialKinds[] = {
    {"facebook", "Facebook", "f"}, {"instagram", "Instagram", "ig"}, {"whatsapp", "WhatsApp", "wa"},
    {"tiktok", "TikTok", "tt"},    {"telegram", "Telegram", "tg"},   {"website", "Web", "w"},
    {"social", "Social", "•"},
};

const SocialKind &socialKind(const QString &kind)
{
    for (const SocialKind &k : socialKinds) {
        if (kind == QLatin1String(k.kind))
            return k;
    }
    return socialKinds[6];
}

// The first match wins, so a part naming both Facebook and Instagram counts as Facebook. The short
// forms "fb:" and "wa:" count only at the start, since such letter pairs also occur inside other
// words.
QString kindOf(const QString &part)
{
    const QString lower = part.toLower();
    if (lower.contains(QLatin1String("facebook")) || lower.startsWith(QLatin1String("fb:")))
        return QStringLiteral("facebook");
    if (lower.contains(QLatin1String("instagram")) || lower.contains(QLatin1String("insta")))
        return QStringLiteral("instagram");
    if (lower.contains(QLatin1String("whatsapp")) || lower.contains(QLatin1String("whats app"))
        || lower.startsWith(QLatin1String("wa:")))
        return QStringLiteral("whatsapp");
    if (lower.contains(QLatin1String("tiktok")) || lower.contains(QLatin1String("tik tok")))
        return QStringLiteral("tiktok");
    if (lower.contains(QLatin1String("telegram")))
        return QStringLiteral("telegram");
    if (lower.contains(QLatin1String("wa.me")) || lower.contains(QLatin1String("api.whatsapp.com")))
        return QStringLiteral("whatsapp");
    return QStringLiteral("social");
}

bool startsWithScheme(const QString &text)
{
    return text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

} // namespace

QString PdfService::SocialEntry::label() const
{
    return QString::fromUtf8(socialKind(kind).label);
}

QString PdfService::SocialEntry::mark() const
{
    return QString::fromUtf8(socialKind(kind).mark);
}

// Shortens an address for display and leaves the stored value alone.
QString PdfService::SocialEntry::compactValue() const
{
    QString text = value.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression www(QStringLiteral("^www\\."), QRegularExpression::CaseInsensitiveOption);
    text.remove(scheme);
    text.remove(www);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // Up to 21 characters stay whole; from 22 on, 18 are kept and three dots added, so the result
    // is at most 21 long.
    if (text.size() >= 22)
        text = text.left(18) + QStringLiteral("...");
    return text;
}

// Adds the scheme only where none is present. An http address keeps its scheme, and empty text
// stays empty instead of becoming a bare scheme.
QString PdfService::_ensureHttps(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || startsWithScheme(trimmed))
        return trimmed;
    return QStringLiteral("https://") + trimmed;
}

// Builds the address an entry leads to, or nullopt when the value cannot form one. Complete
// addresses are returned before the kind is looked at.
std::optional<QString> PdfService::_socialDestination(const QString &kind, const QString &rawValue)
{
    const QString value = rawValue.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (startsWithScheme(value))
        return value;
    if (value.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QStringLiteral("https://") + value;
    // A leading @ is dropped here and put back only for TikTok, whose profile addresses contain
    // it. A name with a space in it is taken for plain words and gets no address.
    QString handle = value.startsWith(QLatin1Char('@')) ? value.mid(1).trimmed() : value;
    const bool usableHandle = !handle.isEmpty() && !handle.contains(QLatin1Char(' '));
    if (kind == QLatin1String("website"))
        return value.contains(QLatin1Char('.')) ? std::optional(QStringLiteral("https://") + value) : std::nullopt;
    if (kind == QLatin1String("facebook"))
        return usableHandle ? std::optional(QStringLiteral("https://www.facebook.com/") + handle) : std::nullopt;
    if (kind == QLatin1String("instagram"))
        return usableHandle ? std::optional(QStringLiteral("https://www.instagram.com/") + handle) : std::nullopt;
    if (kind == QLatin1String("tiktok"))
        return usableHandle ? std::optional(QStringLiteral("https://www.tiktok.com/@") + handle) : std::nullopt;
    if (kind == QLatin1String("telegram"))
        return usableHandle ? std::optional(QStringLiteral("https://t.me/") + handle) : std::nullopt;
    // Keeps the ASCII digits alone, so "+12 345-678" becomes 12345678. Fewer than seven digits are
    // not taken for a phone number.
    if (kind == QLatin1String("whatsapp")) {
        QString digits;
        for (const QChar ch : value) {
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                digits.append(ch);
        }
        return digits.size() > 6 ? std::optional(QStringLiteral("https://wa.me/") + digits) : std::nullopt;
    }
    // Reached by the general "social" kind, whose entries are shown without an address.
    return std::nullopt;
}

QList<PdfService::SocialEntry> PdfService::_parseSocialEntries(const QString &socialLine, const QString &website)
{
    QList<SocialEntry> entries;
    const QString line = socialLine.trimmed();
    if (!line.isEmpty()) {
        static const QRegularExpression separators(QStringLiteral("\\s*[•|\\n;]+\\s*"));
        static const QStringList prefixes = {
            QStringLiteral("facebook"), QStringLiteral("fb"),       QStringLiteral("instagram"),
            QStringLiteral("insta"),    QStringLiteral("whatsapp"), QStringLiteral("whats app"),
            QStringLiteral("wa"),       QStringLiteral("tiktok"),   QStringLiteral("tik tok"),
            QStringLiteral("telegram"), QStringLiteral("tg"),       QStringLiteral("social")};
        for (QString part : line.split(separators)) {
            part = part.trimmed();
            if (part.isEmpty())
                continue;
            // The kind is found before the caption is cut off, since a value such as @shop no
            // longer names its network.
            const QString kind = kindOf(part);
            QString value = part;
            const qsizetype colon = part.indexOf(QLatin1Char(':'));
            if (colon > 0 && colon < part.size() - 1 && prefixes.contains(part.left(colon).trimmed().toLower()))
                value = part.mid(colon + 1).trimmed();
            if (!value.isEmpty())
                entries.append({kind, value, _socialDestination(kind, value)});
        }
    }
    const QString site = website.trimmed();
    if (!site.isEmpty())
        entries.append({QStringLiteral("website"), site, _socialDestination(QStringLiteral("website"), site)});

    // Entries of the same kind whose values differ only in letter case are merged. The later one
    // replaces the earlier in its place, so the order of first appearance is kept.
    QList<SocialEntry> unique;
    for (const SocialEntry &entry : entries) {
        auto same = std::find_if(unique.begin(), unique.end(), [&](const SocialEntry &e) {
            return e.kind == entry.kind && e.value.compare(entry.value, Qt::CaseInsensitive) == 0;
        });
        if (same != unique.end())
            *same = entry;
        else
            unique.append(entry);
    }
    return unique;
}
