#pragma once

#include <QList>
#include <QString>

// One business profile that selects the workspace's industry system.
struct IndustryProfile
{
    QString code;
    QString titleKu;
    QString titleAr;
    QString titleFa;
    QString titleEn;
    QString titleTr;

    QString title(const QString &language) const;
};

class IndustryProfiles
{
public:
    static const QList<IndustryProfile> &profiles();
    // The profile whose code equals the text exactly, otherwise general_trade.
    static const IndustryProfile &byCode(const QString &code);
};
