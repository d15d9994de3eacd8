#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>

// The language a document is written in, independent of the interface language.
enum class InvoiceLanguage { kurdish, arabic, persian, english, turkish };

namespace invoice_language {
// "ku", "ar", "fa", "en", "tr".
QString code(InvoiceLanguage language);
// "ar", "fa", "en", "tr" to their languages; every other code to Kurdish.
InvoiceLanguage fromCode(const QString &code);
bool isRtl(InvoiceLanguage language);
// "KU", "AR", …
QString shortLabel(InvoiceLanguage language);
// "کوردی", "العربية", …
QString nativeName(InvoiceLanguage language);
inline constexpr InvoiceLanguage all[] = {InvoiceLanguage::kurdish, InvoiceLanguage::arabic,
                                          InvoiceLanguage::persian, InvoiceLanguage::english,
                                          InvoiceLanguage::turkish};
} // namespace invoice_language

// One embedded face: the asset it was loaded from and the family and weight it draws with.
struct PdfFont
{
    QString assetPath;
    QString family;
    bool bold = false;

    bool operator==(const PdfFont &other) const { return assetPath == other.assetPath; }
};

// What the layout gives every text: its default faces and the fallback list.
struct PdfTheme
{
    PdfFont base;
    PdfFont bold;
    QList<PdfFont> fallback;

    // A font of the face at that size in points, with the fallback families after it.
    QFont font(const PdfFont &face, double size) const;
};

// The loaded faces of one document language.
struct PdfFontSet
{
    QString languageCode;
    PdfFont base;
    PdfFont bold;
    PdfFont latin;
    PdfFont latinBold;
    QList<PdfFont> fallback;

    bool isRtl() const;
    PdfTheme createTheme() const;
};

class PdfFontService
{
public:
    PdfFontService() = delete;

    static inline const QString naskhRegular = QStringLiteral("assets/fonts/NotoNaskhArabic-Regular.ttf");
    static inline const QString naskhBold = QStringLiteral("assets/fonts/NotoNaskhArabic-Bold.ttf");
    static inline const QString persian = QStringLiteral("assets/fonts/Mj_Farsi Simple Normal_0.ttf");
    static inline const QString invoiceBold = QStringLiteral("assets/fonts/ZeltoInvoice-Bold.ttf");
    static inline const QString latinRegular = QStringLiteral("assets/fonts/CabinetGrotesk-Regular.ttf");
    static inline const QString latinBold = QStringLiteral("assets/fonts/CabinetGrotesk-Bold.ttf");

    // "ar", "fa" (also "prs"), "en", "tr", and "ku" for everything else.
    static QString normalizeLanguageCode(const QString &code);
    // Reads, checks and registers the faces of the language; throws on a missing or bad asset.
    static PdfFontSet load(const QString &languageCode);
    // The checked bytes of one font asset.
    static QByteArray _loadAndValidate(const QString &assetPath);
    // The distinct assets load() reads for the language, in load order.
    static QStringList loadList(const QString &languageCode);
};
