#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A PDF read back as a person's PDF reader would give its text: the bytes are kept under the
// build folder's report_pdfs/ (to open when a test fails) and read with pdftotext.
namespace pdf_text {

// The text of each page, in the layout pdftotext keeps.
QStringList pages(const QByteArray &pdf, const QString &name);

// The text with the Latin face's fi and fl ligatures spelt out and every run of blanks one space.
QString collapsed(QString text);

// The whole document, collapsed.
QString of(const QByteArray &pdf, const QString &name);

} // namespace pdf_text
