/*
 * Turns PDF bytes into text: pages() writes them to a file, runs pdftotext on it and splits its
 * output at the form feeds, and of() joins and collapses those pages. A file that cannot be opened
 * or a run not finished within 30 seconds gives an empty list.
 */
#include "support/pdf_text.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace pdf_text {

QStringList pages(const QByteArray &pdf, const QString &name)
{
    const QString dir = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/report_pdfs");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(pdf);
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return {};
    QStringList split = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(0x0C));
    // pdftotext closes the last page with a form feed too, which leaves an empty piece after it.
    if (!split.isEmpty() && split.last().trimmed().isEmpty())
        split.removeLast();
    return split;
}

QString collapsed(QString text)
{
    text.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" "));
}

QString of(const QByteArray &pdf, const QString &name)
{
    return collapsed(pages(pdf, name).join(QLatin1Char(' ')));
}

} // namespace pdf_text
