#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Reads rendered PDFs back with the poppler tools and keeps them, with PNG pages, under the build
// folder for a person to look at.
class PdfProbe
{
public:
    PdfProbe(const QByteArray &bytes, const QString &name) : m_name(name)
    {
        const QString dir = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/pdf_documents");
        QDir().mkpath(dir);
        m_path = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const QString &path() const { return m_path; }

    // The text of every page (or one page), in physical layout order.
    QString text(int page = 0) const
    {
        QStringList args{QStringLiteral("-layout")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        args << m_path << QStringLiteral("-");
        // Ligatures and presentation forms back to plain letters.
        // pdftotext wraps right-to-left runs in embedding marks; they are not part of the text.
        static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
        return run(QStringLiteral("pdftotext"), args).normalized(QString::NormalizationForm_KC).remove(marks);
    }

    // The text without layout: logical order of each run.
    QString rawText() const { return run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), m_path, QStringLiteral("-")}); }

    int pageCount() const
    {
        const QString info = run(QStringLiteral("pdfinfo"), {m_path});
        const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    QString info() const { return run(QStringLiteral("pdfinfo"), {m_path}); }

    // qpdf's structural check of the file: its complaint, or empty when the file is sound.
    QString qpdfComplaint() const
    {
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), m_path});
        if (!qpdf.waitForFinished(60000))
            return QStringLiteral("qpdf did not finish");
        if (qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0)
            return {};
        return QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
    }

    // Font names of pdffonts, and whether every font is embedded.
    QStringList fonts(bool *allEmbedded) const
    {
        const QStringList lines = run(QStringLiteral("pdffonts"), {m_path}).split(QLatin1Char('\n'));
        QStringList names;
        *allEmbedded = true;
        for (qsizetype i = 2; i < lines.size(); ++i) {
            const QStringList cols = lines[i].simplified().split(QLatin1Char(' '));
            if (cols.size() < 5)
                continue;
            QString name = cols.first();
            const qsizetype plus = name.indexOf(QLatin1Char('+'));
            names << (plus >= 0 ? name.mid(plus + 1) : name);
            const auto emb = QRegularExpression(QStringLiteral("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s")).match(lines[i]);
            if (!emb.hasMatch() || emb.captured(1) != QLatin1String("yes"))
                *allEmbedded = false;
        }
        return names;
    }

    // Writes PNG pages next to the PDF; returns the path of the first page.
    QString pngs(int resolution = 80) const
    {
        const QString prefix = m_path.chopped(4);
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(resolution), m_path, prefix});
        const QStringList found = QDir(QFileInfo(m_path).absolutePath())
                                      .entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
        return found.isEmpty() ? QString() : QFileInfo(m_path).absolutePath() + QLatin1Char('/') + found.first();
    }

    // Every word of a page with its box in points from the top-left corner (pdftotext -bbox).
    struct Word
    {
        QString text;
        QRectF box;
    };
    QList<Word> words(int page = 1) const
    {
        const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                               QStringLiteral("-l"), QString::number(page), m_path, QStringLiteral("-")});
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        QList<Word> found;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
            const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
            found.append({m.captured(5).normalized(QString::NormalizationForm_KC), QRectF(topLeft, bottomRight)});
        }
        return found;
    }

    // One page drawn at `resolution` dots per inch.
    QImage pageImage(int page, int resolution) const
    {
        const QString prefix = m_path.chopped(4) + QStringLiteral("-probe");
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                                         QString::number(resolution), QStringLiteral("-f"), QString::number(page),
                                         QStringLiteral("-l"), QString::number(page), m_path, prefix});
        return QImage(prefix + QStringLiteral(".png"));
    }

    // The embedded images of the document as width x height (pdfimages -list).
    QStringList imageSizes() const
    {
        QStringList sizes;
        const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_path}).split(QLatin1Char('\n'));
        for (qsizetype i = 2; i < lines.size(); ++i) {
            const QStringList cols = lines[i].simplified().split(QLatin1Char(' '));
            if (cols.size() > 4 && cols[2] == QLatin1String("image"))
                sizes << cols[3] + QLatin1Char('x') + cols[4];
        }
        return sizes;
    }

    static QString run(const QString &program, const QStringList &args)
    {
        QProcess process;
        process.start(program, args);
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private:
    QString m_name;
    QString m_path;
};

// Only the bundled faces: Noto Naskh Arabic, Noto Sans Arabic and Noto Sans.
inline bool onlyBundledFonts(const QStringList &fonts)
{
    for (const QString &name : fonts) {
        if (!name.startsWith(QLatin1String("NotoNaskhArabic")) && !name.startsWith(QLatin1String("NotoSansArabic"))
            && !name.startsWith(QLatin1String("NotoSans-")) && name != QLatin1String("NotoSans"))
            return false;
    }
    return !fonts.isEmpty();
}

// A small PNG of a size no built-in image has (97 x 61), as a data URI: a shop's own logo.
inline QString shopLogoDataUri()
{
    QImage image(97, 61, QImage::Format_RGB32);
    image.fill(QColor(0x2A, 0x7F, 0xD4));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}
