#pragma once

#include "core/i18n/zelto_i18n.h"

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
    void retranslate() { setText(ZeltoI18n::translate(m_source)); }

private:
    QString m_source;
};
