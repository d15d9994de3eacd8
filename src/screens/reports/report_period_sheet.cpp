/*
 * Lets the user choose the days a report covers and shows the resolved window before anything is
 * built. The constructor lays out the fixed header, hint and create button once; the period card
 * between them is thrown away and redrawn by rebuild after each choice. The preset and the two
 * optional dates are the whole state, and the caller reads them back after the sheet is accepted.
 */
#include "screens/reports/report_period_sheet.h"

#include "core/clock.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/reports/report_ui.h"
#include "widgets/common.h"
#include "widgets/date_calendar.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr char16_t kCalendar = 0xe935;
constexpr char16_t kPdf = 0xe415;

// A preset with its chip caption, kept as UTF-8 Kurdish source text that is decoded and translated
// when the chip is made.
struct PresetChip
{
    ReportPreset preset;
    const char *label;
};

// The order here is the order of the chips in the row.
const PresetChip kPresets[] = {
    {ReportPreset::today, "ئەمڕۆ"},        {ReportPreset::week, "7 ڕۆژ"},
    {ReportPreset::month, "ئەم مانگە"},    {ReportPreset::year, "ئەم ساڵە"},
    {ReportPreset::custom, "دیاریکراو"},   {ReportPreset::all, "هەموو کات"},
};

// Blocks in a modal calendar and returns the chosen day, or nothing when the dialog is cancelled
// or closed.
std::optional<QDate> calendarPick(QWidget *parent, const QDate &initial)
{
    QDialog dialog(parent);
    auto *layout = new QVBoxLayout(&dialog);
    auto *calendar = new DateCalendar(&dialog);
    calendar->setMinimumDate(QDate(2000, 1, 1));
    // The last selectable day is 1 January two years ahead: during 2026 that is 1 January 2028.
    calendar->setMaximumDate(QDate(core::Clock::now().date().year() + 2, 1, 1));
    calendar->setSelectedDate(initial);
    layout->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read while the dialog is still on the stack, because the calendar is its child and goes with
    // it.
    return calendar->selectedDate();
}

} // namespace

ReportPeriodSheet::ReportPeriodSheet(ProfessionalReportKind kind, const QString &language, QWidget *window)
    : BottomSheet(window, 0)
    , m_kind(kind)
    , m_language(language)
    , m_preset(ProfessionalReportService::defaultPreset(kind))
{
    setObjectName(QStringLiteral("ReportPeriodSheet"));
    // Set as a replaceable function, not called directly, so another picker can be assigned after
    // construction; the date fields look it up at click time.
    pickDate = [this](const QDate &initial) { return calendarPick(this, initial); };

    auto *header = new QHBoxLayout;
    auto *iconTile = icons::label(kPdf, ZeltoColors::inkOnAccent, 24, panel());
    iconTile->setFixedSize(44, 44);
    iconTile->setAlignment(Qt::AlignCenter);
    iconTile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(ZeltoColors::accent.name()));
    header->addWidget(iconTile);
    auto *titles = new QVBoxLayout;
    titles->addWidget(report_ui::label(report_kind::title(kind), panel(), {}, 13, true));
    // Picked once from the language given to the constructor. The header is outside the part that
    // rebuild redraws, so this line stays as it is for the life of the sheet.
    titles->addWidget(report_ui::plain(
        ZeltoI18n::pick(QStringLiteral("کشف حسابی دوو دراو • IQD + USD • PDF • ئامادەی چاپ و ناردن"),
                        QStringLiteral("كشف حساب ثنائي العملة • IQD + USD • PDF • جاهز للطباعة والمشاركة"),
                        QStringLiteral("گزارش دو ارزی • TOMAN + USD • PDF • آماده چاپ و ارسال"),
                        QStringLiteral("Davazerovovu statement • USD • PDF • Ready to print and share"), QStringLiteral("Davazerovovu ekstre • USD • PDF • Yazdırmaya ve paylaşmaya hazır"), language),
        panel(), ZeltoColors::muted));
    header->addLayout(titles, 1);
    auto *badge = report_ui::label(QStringLiteral("PDF READY"), panel(), ZeltoColors::green, 0, true);
    badge->setWordWrap(false);
    header->addWidget(badge, 0, Qt::AlignTop);
    content()->addLayout(header);

    // Holds the one part that changes. Clearing its layout leaves the header, hint and create
    // button untouched.
    m_body = new QWidget(panel());
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    content()->addWidget(m_body);

    auto *hint = report_ui::label(QStringLiteral("PDF ـەکە سەردێڕی ZELTO Zuzozuva، کورتەی ژمارەکان، خشتەی وردەکاری، کۆی گشتی، "
                                                 "بەرواری دروستکردن و ژمارەی لاپەڕەکان لەخۆدەگرێت."),
                                  panel(), ZeltoColors::muted);
    content()->addWidget(hint);

    m_create = new TextButton(QStringLiteral("دروستکردنی کشف حسابی PDF"), panel());
    m_create->setObjectName(QStringLiteral("createReportButton"));
    icons::setButtonIcon(m_create, kPdf, ZeltoColors::inkOnAccent, 20);
    m_create->setMinimumHeight(44);
    m_create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 12px; font-weight: 700; }"
                                           "QPushButton:disabled { background: %3; }")
                                .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name(),
                                     report_ui::lineColor().name()));
    connect(m_create, &QPushButton::clicked, this, &QDialog::accept);
    content()->addWidget(m_create);
    // Comes last because it needs the body layout and sets the enabled state of the create button,
    // so both must exist by now.
    rebuild();
}

// Resolves the window with the same call and inputs the report opener uses after acceptance, so
// the caption describes the period the report will get.
QString ReportPeriodSheet::windowLabel() const
{
    return ProfessionalReportService::_resolveWindow(m_preset, m_from, m_to, m_language).label;
}

// Leaves the two custom dates alone: going from custom to another preset and back shows the days
// picked before.
void ReportPeriodSheet::choosePreset(ReportPreset preset)
{
    m_preset = preset;
    rebuild();
}

void ReportPeriodSheet::setFromDate(const QDate &date)
{
    m_from = date;
    rebuild();
}

void ReportPeriodSheet::setToDate(const QDate &date)
{
    m_to = date;
    rebuild();
}

void ReportPeriodSheet::rebuild()
{
    // The old card goes first; without this each choice would add another card below the last.
    clearLayout(m_bodyLayout);
    QVBoxLayout *column = nullptr;
    QFrame *period = report_ui::card(m_body, &column);
    auto *heading = new QHBoxLayout;
    heading->addWidget(icons::label(kCalendar, report_ui::ink(ZeltoColors::accent), 18, period));
    heading->addWidget(report_ui::label(QStringLiteral("ماوەی ڕاپۆرت"), period, {}, 0, true), 1);
    column->addLayout(heading);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (const PresetChip &entry : kPresets) {
        QPushButton *chip = report_ui::chip(QString::fromUtf8(entry.label), entry.preset == m_preset, period);
        // Named after the enum's number, not the position in the table, so reordering the chips
        // keeps the names.
        chip->setObjectName(QStringLiteral("preset_%1").arg(int(entry.preset)));
        const ReportPreset preset = entry.preset;
        connect(chip, &QPushButton::clicked, this, [this, preset] { choosePreset(preset); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    if (m_preset == ReportPreset::custom) {
        auto *dates = new QHBoxLayout;
        // The flag for the first day decides the object name, the fallback day and the setter, so
        // one builder serves both fields.
        const auto dateField = [&](const QString &caption, const std::optional<QDate> &value, bool from) {
            auto *box = new QVBoxLayout;
            box->addWidget(report_ui::label(caption, period, ZeltoColors::muted));
            auto *field = new TextButton(
                [value] { return value ? format::dateText(*value) : ZeltoI18n::translate(QStringLiteral("هەڵبژێرە")); },
                period);
            field->setObjectName(from ? QStringLiteral("fromDateField") : QStringLiteral("toDateField"));
            icons::setButtonIcon(field, kCalendar, report_ui::ink(ZeltoColors::accent), 16);
            // Captured by value: the parameters of the builder are gone by the time the field is
            // clicked.
            connect(field, &QPushButton::clicked, this, [this, value, from] {
                const QDateTime now = core::Clock::now();
                // An unset first day opens 30 days back, as 2592000 / 86400 = 30: on 31 March the
                // calendar starts at 1 March. An unset last day opens at today.
                const QDate initial = value.value_or(from ? now.addSecs(-2592000).date() : now.date());
                // An empty picker function counts as a cancelled pick and changes nothing.
                const std::optional<QDate> picked = pickDate ? pickDate(initial) : std::nullopt;
                if (!picked)
                    return;
                if (from)
                    setFromDate(*picked);
                else
                    setToDate(*picked);
            });
            box->addWidget(field);
            dates->addLayout(box, 1);
        };
        dateField(QStringLiteral("لە بەرواری"), m_from, true);
        dateField(QStringLiteral("تا بەرواری"), m_to, false);
        column->addLayout(dates);
    }
    QLabel *info = report_ui::plain(windowLabel(), period, ZeltoColors::accent, 0, true);
    info->setObjectName(QStringLiteral("windowLabel"));
    column->addWidget(info);
    m_bodyLayout->addWidget(period);

    // Custom needs both days: with just the first one chosen the button stays disabled. The other
    // presets need no dates, so they enable it at once.
    if (m_create)
        m_create->setEnabled(m_preset != ReportPreset::custom || (m_from && m_to));
    // Placed once the new rows have been laid out: measured now, they would not count yet.
    if (isVisible())
        QTimer::singleShot(0, this, [this] {
            // Asked again because the sheet may have been hidden between the request and this
            // later turn of the event loop.
            if (isVisible())
                place();
        });
}
