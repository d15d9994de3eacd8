#pragma once

#include "core/i18n/zelto_i18n.h"
#include "widgets/text.h"

#include <QLabel>

// A label whose Kurdish source text is translated into the active language when it is set.
class TranslatedLabel : public QLabel
{
public:
    explicit TranslatedLabel(const QString &kurdish, QWidget *parent = nullptr)
        : QLabel(parent)
        , m_source(kurdish)
    {
        retranslate();
    }

    QString sourceText() const { return m_source; }
    void setSourceText(const QString &kurdish)
    {
        m_source = kurdish;
        retranslate();
    }
    // Spaces the letters while the shown text is Latin (spacing breaks joined Arabic letters).
    void setLatinLetterSpacing(qreal pixels)
    {
        m_latinSpacing = pixels;
        retranslate();
    }
    void retranslate()
    {
        setText(ZeltoI18n::translate(m_source));
        if (m_latinSpacing != 0)
            spaceLatinLetters(this, m_latinSpacing);
    }

private:
    QString m_source;
    qreal m_latinSpacing = 0;
};
