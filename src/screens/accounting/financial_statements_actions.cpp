// The write actions of the financial statements page: period and fiscal-year controls, the
// manual journal, the new account, the journal reversal and the integrity repair.

#include "screens/accounting/financial_statements_screen.h"

#include "state/app_state.h"
#include "state/credential_checks.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/accounting/accounting_view_model.h"
#include "screens/accounting/financial_statements_elements.h"
#include "screens/common/after_write.h"
#include "services/database/database_service.h"
#include "widgets/bottom_sheet.h"
#include "widgets/date_field.h"
#include "widgets/date_calendar.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/sheet_geometry.h"
#include "widgets/text.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace el = financial_elements;

namespace {

namespace glyph {
// Code points from Unicode's private use area (U+E000 to U+F8FF). They have no standard meaning,
// so each shows as an icon only with the icon font that assigns it, and each fits in a single
// char16_t.
constexpr char16_t lock = 0xe897;
constexpr char16_t lockOpen = 0xe898;
constexpr char16_t calendar = 0xe935;
constexpr char16_t verifiedUser = 0xe8e8;
constexpr char16_t history = 0xe889;
constexpr char16_t undo = 0xe166;
constexpr char16_t note = 0xe06f;
constexpr char16_t tune = 0xe429;
constexpr char16_t exchange = 0xe8d4;
} // namespace glyph

// The picking limits shared by both fields of the period range dialog and by the calendar of the
// manual journal. A change here moves the limits of all three inputs together.
const QDate kFirstDate(2000, 1, 1);
const QDate kLastDate(2100, 1, 1);

// A dialog of the page in the page's style, with a title.
QDialog *makeDialog(QWidget *parent, const QString &objectName, const QString &title, int width = 0)
{
    // The parent ties the dialog to the page, yet each caller also puts the returned pointer into
    // a unique_ptr, so the dialog goes when the action ends instead of piling up under the page. A
    // new caller must take ownership in the same way.
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setStyleSheet(el::styleSheet());
    // With the default width of 0 the layout decides the size. A positive width, such as the 360
    // of the PIN dialog, is fixed, and long texts then have to wrap.
    if (width > 0)
        dialog->setFixedWidth(width);
    sheet_geometry::placeWhenShown(dialog);
    return dialog;
}

// A sheet of the page: it rises from the bottom of the window, its top corners rounded.
QDialog *makeSheet(QWidget *parent, const QString &objectName, const QString &title)
{
    auto *sheet = new QDialog(parent);
    sheet->setObjectName(objectName);
    sheet->setWindowTitle(title);
    // The selector names this one dialog by its object name, e.g. "QDialog#periodControlsSheet",
    // so the background does not spread to other dialogs opened beneath it. The object name must
    // therefore be usable as a style-sheet identifier, without spaces or punctuation.
    sheet->setStyleSheet(el::styleSheet() + QStringLiteral("QDialog#%1 { background: %2; }")
                                                .arg(objectName, ZeltoColors::surface().name()));
    bottom_sheet::dress(sheet);
    return sheet;
}

// The "role" property is set while the label is being built, before Qt first applies the style to
// it. A role changed later on a shown label would need a repolish before a style rule on that
// property took effect.
QLabel *dialogTitle(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    label->setProperty("role", QStringLiteral("sectionTitle"));
    label->setWordWrap(true);
    return label;
}

// The object name goes through fromLatin1, so names must stay plain Latin-1. The shown text is a
// separate argument because it changes with the interface language while the name does not.
QPushButton *dialogButton(const QString &shown, const char *name, const QString &kind, QWidget *parent)
{
    auto *button = new QPushButton(shown, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("kind", kind);
    return button;
}

// Two buttons at the end of a dialog: cancel and confirm.
std::pair<QPushButton *, QPushButton *> dialogActions(QVBoxLayout *layout, QWidget *parent, const QString &cancel,
                                                      const QString &confirm)
{
    // The stretch comes first and pushes both buttons to the trailing edge of the row. Neither
    // button is connected here; each caller decides what confirming means, since some dialogs
    // check their input before they accept.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *no = dialogButton(cancel, "cancelButton", QStringLiteral("outlined"), parent);
    auto *yes = dialogButton(confirm, "confirmButton", QStringLiteral("filled"), parent);
    row->addWidget(no);
    row->addWidget(yes);
    layout->addLayout(row);
    // Cancel comes first and confirm second. The callers unpack the pair by position as [no, yes],
    // so swapping the two would compile and quietly exchange their roles in each dialog.
    return {no, yes};
}

// Word wrap lets a long translated caption grow downwards, which matters in dialogs whose width is
// fixed.
QLabel *fieldLabel(const QString &shown, QWidget *parent)
{
    auto *label = new QLabel(shown, parent);
    label->setProperty("role", QStringLiteral("caption"));
    label->setWordWrap(true);
    return label;
}

// Two checkable buttons of which one is chosen.
QButtonGroup *segments(const QList<std::pair<QString, QString>> &choices, const QString &chosen, QHBoxLayout *row,
                       QWidget *parent, const QString &namePrefix)
{
    // The group enforces the single choice, and the buttons carry their stored value in the
    // "value" property, apart from the translated text. Callers read the choice through
    // checkedButton() and that property, so a change of language does not alter what is written.
    auto *group = new QButtonGroup(parent);
    group->setExclusive(true);
    for (const auto &[value, shown] : choices) {
        auto *b = new QPushButton(shown, parent);
        // The prefix keeps the names of different groups apart: "side_" with "debit" gives
        // "side_debit", while "kind_" with "manual" gives "kind_manual".
        b->setObjectName(namePrefix + value);
        b->setCheckable(true);
        // If the chosen value matches none of the choices, no button starts checked and
        // checkedButton() is null until a click. The callers guard that read with a default value.
        b->setChecked(value == chosen);
        b->setProperty("kind", QStringLiteral("chip"));
        b->setProperty("value", value);
        group->addButton(b);
        row->addWidget(b);
    }
    return group;
}

} // namespace

// ---- Shared ----

void FinancialStatementsScreen::runAction(const std::function<void()> &write, const QString &success)
{
    // The write runs synchronously, and a standard exception ends the action with its message and
    // no reload. Otherwise the page is reloaded and the outcome reported once the reload answers.
    // Actions that already wrote inside their dialog pass an empty write to use just this second
    // half.
    try {
        write();
    } catch (const std::exception &error) {
        message(ZeltoServiceMessages::shown(error), true);
        return;
    }
    // The write went through: a load that fails afterwards is told as "saved, but …".
    QPointer<FinancialStatementsScreen> self(this);
    // The page may be gone by the time the reload answers, so the callback holds a QPointer and
    // checks it before showing a message. The success text is copied into the callback because the
    // caller's string may no longer exist then.
    refresh([self, success](const QString &error) {
        if (!self)
            return;
        if (!error.isEmpty())
            self->message(after_write::savedBut(error), true);
        else
            self->message(success);
    });
}

// Returns the typed text on confirm and nullopt when the dialog is dismissed. Confirming an
// untouched field gives an empty string, not nullopt, so callers can tell an empty entry from a
// cancelled one. The PIN is not checked here.
std::optional<QString> FinancialStatementsScreen::promptManagerPin()
{
    QDialog *dialog = makeDialog(this, QStringLiteral("managerPinDialog"),
                                 _l(QStringLiteral("PIN ـی بەڕێوەبەر"), QStringLiteral("رمز المدير"),
                                    QStringLiteral("PIN مدیر"), QStringLiteral("Manager PIN")), 360);
    // Frees the dialog on both return paths. On confirm the result is built from the field before
    // the local owner is destroyed, so the text outlives the dialog.
    std::unique_ptr<QDialog> owner(dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(dialogTitle(dialog->windowTitle(), dialog));
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("managerPinField"));
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(12);
    layout->addWidget(field);
    auto [no, yes] = dialogActions(layout, dialog, _l(QStringLiteral("پاشگەزبوونەوە"), QStringLiteral("إلغاء"),
                                                      QStringLiteral("انصراف"), QStringLiteral("Cancel")),
                                   _l(QStringLiteral("پشتڕاستکردنەوە"), QStringLiteral("تأكيد"), QStringLiteral("تأیید"),
                                      QStringLiteral("Confirm"), QStringLiteral("Onayla")));
    connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    field->setFocus();
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

// Asks for the two days with the given ones filled in and returns them as plain dates, first the
// start and then the end. nullopt means that the dialog was dismissed. Times are left to the
// caller, which needs a QDateTime for the database.
std::optional<std::pair<QDate, QDate>> FinancialStatementsScreen::promptDateRange(const QDate &from, const QDate &to)
{
    QDialog *dialog = makeDialog(this, QStringLiteral("periodRangeDialog"),
                                 _l(QStringLiteral("داخستنی ماوەی نوێ"), QStringLiteral("إقفال فترة جديدة"),
                                    QStringLiteral("بستن دوره جدید"), QStringLiteral("Close a new period")), 420);
    std::unique_ptr<QDialog> owner(dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(dialogTitle(dialog->windowTitle(), dialog));
    // Both fields come from this one helper so that they share the display format and the limits;
    // they differ just in the starting day and the object name.
    const auto dateEdit = [dialog](const QDate &value, const char *name) {
        auto *edit = new DateField(value, dialog);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setDateRange(kFirstDate, kLastDate);
        return edit;
    };
    auto *start = dateEdit(from, "periodStartEdit");
    auto *end = dateEdit(to, "periodEndEdit");
    auto *row = new QHBoxLayout;
    row->addWidget(start);
    row->addWidget(new QLabel(QStringLiteral("—"), dialog));
    row->addWidget(end);
    layout->addLayout(row);
    auto [no, yes] = dialogActions(layout, dialog, _l(QStringLiteral("پاشگەزبوونەوە"), QStringLiteral("إلغاء"),
                                                      QStringLiteral("لغو"), QStringLiteral("Cancel")),
                                   _l(QStringLiteral("پشتڕاستکردنەوە"), QStringLiteral("تأكيد"), QStringLiteral("تأیید"),
                                      QStringLiteral("Confirm"), QStringLiteral("Onayla")));
    connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair{start->date(), end->date()};
}

// ---- Period and fiscal-year controls ----

void FinancialStatementsScreen::showPeriodControls()
{
    // The sheet lists the locks of the loaded page data, so there is nothing to show before a load
    // has filled it.
    if (!m_data)
        return;
    QList<QVariantMap> closes;
    // The fiscal-year closes are read from the database each time the sheet opens, unlike the
    // period locks, which come from the page's last load. A failed read is reported and the sheet
    // does not open at all.
    try {
        closes = m_state.database.getFiscalYearCloses();
    } catch (const std::exception &error) {
        message(ZeltoServiceMessages::shown(error), true);
        return;
    }
    const QList<QVariantMap> locked = accounting_view::lockedPeriods(m_data->periodLocks);

    QDialog *sheet = makeSheet(this, QStringLiteral("periodControlsSheet"),
                                _l(QStringLiteral("کۆنترۆڵی ماوەی حسابداری"), QStringLiteral("التحكم بالفترات المحاسبية"),
                                   QStringLiteral("کنترل دورههای حسابداری"), QStringLiteral("Accounting period controls")));
    std::unique_ptr<QDialog> owner(sheet);
    // The sheet follows the window with a margin of 40, held between 360 and 620. A window 500
    // wide gives 460, one 900 wide gives 620, and one 300 wide still gives 360.
    sheet->setMinimumWidth(qMin(620, qMax(360, window()->width() - 40)));
    auto *layout = new QVBoxLayout(sheet);
    layout->setSpacing(10);
    auto *handle = new QFrame(sheet);
    handle->setFixedSize(44, 5);
    handle->setStyleSheet(QStringLiteral("background: #7C8799; border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addWidget(dialogTitle(sheet->windowTitle(), sheet));

    // Holds the action chosen in the sheet until the sheet has closed. It stays empty when the
    // sheet is dismissed without a choice, and the lambdas refer to it by reference, which works
    // because exec() below returns before this variable goes out of scope.
    std::function<void()> next;
    // Each button of the sheet goes through this helper: it stores the follow-up and closes the
    // sheet, but does not run the follow-up itself. Running it here would open the next dialog on
    // top of a sheet that is still inside its own event loop.
    const auto closeThen = [sheet, &next](std::function<void()> action) {
        next = std::move(action);
        sheet->accept();
    };

    auto *closePeriod = dialogButton(_l(QStringLiteral("داخستنی ماوەی نوێ"), QStringLiteral("إقفال فترة جديدة"),
                                        QStringLiteral("بستن دوره جدید"), QStringLiteral("Close a new period")),
                                     "closeNewPeriodButton", QStringLiteral("filled"), sheet);
    icons::setButtonIcon(closePeriod, glyph::lock, ZeltoColors::inkOnAccent, 18);
    connect(closePeriod, &QPushButton::clicked, sheet, [this, closeThen] { closeThen([this] { closeNewPeriod(); }); });
    layout->addWidget(closePeriod);
    auto *closeYear = dialogButton(_l(QStringLiteral("داخستنی ساڵی دارایی"), QStringLiteral("إقفال السنة المالية"),
                                      QStringLiteral("بستن سال مالی"), QStringLiteral("Close fiscal year"), QStringLiteral("Mali yılı kapat")),
                                   "closeFiscalYearButton", QStringLiteral("outlined"), sheet);
    icons::setButtonIcon(closeYear, glyph::calendar, el::colors::gold, 18);
    connect(closeYear, &QPushButton::clicked, sheet, [this, closeThen] { closeThen([this] { closeFiscalYear(); }); });
    layout->addWidget(closeYear);

    // Builds the common frame of a list row: icon, title and subtitle. It returns the frame
    // together with its horizontal line so that the caller can append a button at the end; the
    // caller also has to add the frame to the sheet's layout.
    const auto listRow = [sheet](char16_t icon, const QColor &color, const QString &title, const QString &subtitle,
                                 const QString &name) {
        auto *row = new QFrame(sheet);
        row->setObjectName(name);
        row->setProperty("financialCard", true);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 12, 8);
        line->addWidget(icons::label(icon, color, 22, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *titleLabel = new QLabel(title, row);
        titleLabel->setObjectName(QStringLiteral("rowTitle"));
        titleLabel->setProperty("role", QStringLiteral("strong"));
        texts->addWidget(titleLabel);
        auto *subtitleLabel = new QLabel(subtitle, row);
        subtitleLabel->setProperty("role", QStringLiteral("small"));
        texts->addWidget(subtitleLabel);
        line->addLayout(texts, 1);
        return std::pair{row, line};
    };

    // At most the first four closes are listed, in the order the database returned them; mid()
    // copes with a shorter or empty list. The status text decides the look: exactly "closed" gives
    // the green icon, and another value gives the grey one.
    for (const QVariantMap &close : closes.mid(0, 4)) {
        const QString status = accounting_view::text(close, QStringLiteral("status"));
        const bool closed = status == QLatin1String("closed");
        auto [row, line] = listRow(closed ? glyph::verifiedUser : glyph::history,
                                   closed ? el::colors::green : el::colors::grey,
                                   accounting_view::text(close, QStringLiteral("fiscal_year")) + QStringLiteral(" • ") + status,
                                   accounting_view::text(close, QStringLiteral("closing_entry_no")),
                                   QStringLiteral("fiscalYearRow"));
        row->setProperty("status", status);
        // A reversal is offered just for a close that is still in force, so a row with another
        // status remains as history without a button.
        if (closed) {
            auto *undo = new QPushButton(row);
            undo->setObjectName(QStringLiteral("reverseFiscalCloseButton"));
            undo->setProperty("kind", QStringLiteral("icon"));
            icons::setButtonIcon(undo, glyph::undo, el::colors::gold, 20);
            undo->setToolTip(_l(QStringLiteral("هەڵوەشاندنەوە"), QStringLiteral("عكس الإقفال"), QStringLiteral("برگشت بستن"),
                                QStringLiteral("Reverse close"), QStringLiteral("Kapanışı geri al")));
            // The close is captured by value twice: first by the click handler, then by the stored
            // action, which runs after the sheet and its rows have been deleted.
            connect(undo, &QPushButton::clicked, sheet,
                    [this, closeThen, close] { closeThen([this, close] { reopenFiscalYear(close); }); });
            line->addWidget(undo);
        }
        layout->addWidget(row);
    }
    // This text depends on the period locks alone; fiscal-year rows may still stand above it.
    if (locked.isEmpty()) {
        auto *none = new QLabel(_l(QStringLiteral("هیچ ماوەیەکی داخراو نییە."), QStringLiteral("لا توجد فترات مقفلة."),
                                   QStringLiteral("هیچ دوره بستهای وجود ندارد."), QStringLiteral("There are no closed periods.")),
                                sheet);
        none->setObjectName(QStringLiteral("noLockedPeriods"));
        layout->addWidget(none);
    }
    // At most the first eight locked periods are listed, in the order of the loaded data. Further
    // locks do not appear in the sheet, although they still count as locked.
    for (const QVariantMap &lock : locked.mid(0, 8)) {
        auto [row, line] = listRow(glyph::lock, el::colors::gold, accounting_view::text(lock, QStringLiteral("period_name")),
                                   accounting_view::text(lock, QStringLiteral("start_date")) + QStringLiteral(" — ")
                                       + accounting_view::text(lock, QStringLiteral("end_date")),
                                   QStringLiteral("lockedPeriodRow"));
        auto *open = new QPushButton(row);
        open->setObjectName(QStringLiteral("reopenPeriodButton"));
        open->setProperty("kind", QStringLiteral("icon"));
        icons::setButtonIcon(open, glyph::lockOpen, el::colors::gold, 20);
        open->setToolTip(_l(QStringLiteral("کردنەوەی ماوە"), QStringLiteral("إعادة فتح الفترة"), QStringLiteral("بازگشایی دوره"),
                            QStringLiteral("Reopen period")));
        connect(open, &QPushButton::clicked, sheet, [this, closeThen, lock] { closeThen([this, lock] { reopenPeriod(lock); }); });
        line->addWidget(open);
        layout->addWidget(row);
    }

    // The size must be settled first, because the next line hands the resulting width to the
    // placement.
    sheet->adjustSize();
    bottom_sheet::placeWhenShown(sheet, sheet->width());
    QPointer<FinancialStatementsScreen> self(this);
    sheet->exec();
    // The sheet is deleted before the follow-up starts, so a dialog opened by that follow-up does
    // not share the window with it. The chosen action holds copies of its row data and needs
    // nothing from the sheet.
    owner.reset();
    // Runs the follow-up if the page still exists and a button was pressed. Closing the sheet in
    // another way leaves the function empty, and calling an empty std::function would throw.
    if (self && next)
        next();
}

// Takes the range from the pickDateRange callback rather than opening a dialog directly, so the
// source of the dates can be replaced. With no callback set, the result is the same as a cancelled
// choice: nothing is written.
void FinancialStatementsScreen::closeNewPeriod()
{
    // Proposes the current month up to today. On 17 March the picker starts with 1 March and 17
    // March.
    const auto [from, to] = accounting_view::initialCloseRange(core::Clock::now());
    QPointer<FinancialStatementsScreen> self(this);
    const std::optional<std::pair<QDate, QDate>> picked = pickDateRange ? pickDateRange(from.date(), to.date())
                                                                        : std::nullopt;
    // The page is tested first because the picker may run an event loop of its own, during which
    // the page can disappear. Members such as the database are used only after this check.
    if (!self || !picked)
        return;
    const QString actor = accountingActor();
    const QDate start = picked->first;
    const QDate end = picked->second;
    runAction([this, actor, start, end] {
        // The end comes before the start in this call. Both arguments are QDateTime, so the
        // compiler would not notice if they were swapped. Each day is passed as its midnight, and
        // the picked days carry no time of their own.
        m_state.database.closeAccountingPeriod(actor, QDateTime(end, QTime(0, 0)), QDateTime(start, QTime(0, 0)));
    },
              _l(QStringLiteral("ماوەی حسابداری داخرا و پارێزرا."), QStringLiteral("أُقفلت الفترة المحاسبية وحُميت."),
                 QStringLiteral("دوره حسابداری بسته و محافظت شد."), QStringLiteral("Accounting period closed and protected.")));
}

// Asks for a reason, then reopens the lock by its id through runAction, which reloads the page so
// that the list of locks is current again. The map is the row as it was loaded and supplies the
// shown name and the id.
void FinancialStatementsScreen::reopenPeriod(const QVariantMap &lock)
{
    QDialog *dialog = makeDialog(this, QStringLiteral("reopenPeriodDialog"),
                                 _l(QStringLiteral("کردنەوەی ماوەی حسابداری"), QStringLiteral("إعادة فتح الفترة المحاسبية"),
                                    QStringLiteral("بازگشایی دوره حسابداری"), QStringLiteral("Reopen accounting period")),
                                 440);
    std::unique_ptr<QDialog> owner(dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(dialogTitle(dialog->windowTitle(), dialog));
    layout->addWidget(new QLabel(accounting_view::text(lock, QStringLiteral("period_name")), dialog));
    layout->addWidget(fieldLabel(_l(QStringLiteral("هۆکاری کردنەوە (پێویستە)"), QStringLiteral("سبب إعادة الفتح (مطلوب)"),
                                    QStringLiteral("دلیل بازگشایی (الزامی)"), QStringLiteral("Reopening reason (required)")),
                                 dialog));
    auto *reason = new QPlainTextEdit(dialog);
    reason->setObjectName(QStringLiteral("reopenReasonField"));
    reason->setFixedHeight(90);
    layout->addWidget(reason);
    layout->addWidget(fieldLabel(_l(QStringLiteral("هۆکارەکە لە مێژووی پشکنین دەمێنێتەوە."),
                                    QStringLiteral("سيبقى السبب في سجل التدقيق."),
                                    QStringLiteral("دلیل در سابقه حسابرسی نگهداری میشود."),
                                    QStringLiteral("The reason is retained in the audit trail.")),
                                 dialog));
    auto [no, yes] = dialogActions(layout, dialog,
                                   _l(QStringLiteral("پاشگەزبوونەوە"), QStringLiteral("إلغاء"), QStringLiteral("لغو"),
                                      QStringLiteral("Cancel")),
                                   _l(QStringLiteral("کردنەوە"), QStringLiteral("إعادة الفتح"), QStringLiteral("بازگشایی"),
                                      QStringLiteral("Reopen"), QStringLiteral("Yeniden aç")));
    icons::setButtonIcon(yes, glyph::lockOpen, ZeltoColors::inkOnAccent, 18);
    connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    // A reason that is too short leaves the dialog open with its text intact instead of closing
    // it. Blanks at the ends do not count: "  abcd " trims to four characters and is refused,
    // while "abcde" passes.
    connect(yes, &QPushButton::clicked, dialog, [dialog, reason] {
        if (accounting_view::reopenReasonAccepted(reason->toPlainText()))
            dialog->accept();
    });
    reason->setFocus();
    QPointer<FinancialStatementsScreen> self(this);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The text has to be read before the dialog is released, since the field is a child of the
    // dialog and goes with it.
    const QString why = reason->toPlainText().trimmed();
    owner.reset();
    if (!self || !accepted)
        return;
    const QString actor = accountingActor();
    // A missing or unreadable id turns into 0 here without an error, so the row must come from a
    // reader that supplies it.
    const qint64 id = lock.value(QStringLiteral("id")).toLongLong();
    runAction([this, actor, id, why] { m_state.database.reopenAccountingPeriod(actor, id, why); },
              _l(QStringLiteral("ماوەکە کرایەوە و هۆکارەکە لە Audit پارێزرا."),
                 QStringLiteral("أعيد فتح الفترة وحُفظ السبب في سجل التدقيق."),
                 QStringLiteral("دوره بازگشایی و دلیل در حسابرسی ثبت شد."),
                 QStringLiteral("Period reopened and the reason was retained in Audit.")));
}

// Closing a year takes three steps in a fixed order: choose the year, read its preview from the
// database, then type the confirmation beside the previewed profit. The write happens after the
// last step, and leaving at an earlier point changes nothing.
void FinancialStatementsScreen::closeFiscalYear()
{
    QPointer<FinancialStatementsScreen> self(this);
    // Declared outside the block so that the year survives the first dialog. The braces end that
    // dialog's life before the preview is read and the second dialog opens.
    std::optional<int> year;
    {
        QDialog *dialog = makeDialog(this, QStringLiteral("fiscalYearDialog"),
                                     _l(QStringLiteral("داخستنی ساڵی دارایی"), QStringLiteral("إقفال السنة المالية"),
                                        QStringLiteral("بستن سال مالی"), QStringLiteral("Close fiscal year"), QStringLiteral("Mali yılı kapat")),
                                     380);
        std::unique_ptr<QDialog> owner(dialog);
        auto *layout = new QVBoxLayout(dialog);
        layout->addWidget(dialogTitle(dialog->windowTitle(), dialog));
        layout->addWidget(fieldLabel(_l(QStringLiteral("ساڵ"), QStringLiteral("السنة"), QStringLiteral("سال"),
                                        QStringLiteral("Year")),
                                     dialog));
        // Suggests the year before the current one, as a year is usually closed after it has
        // ended: during 2025 the field starts with 2024. The digits hint just guides on-screen
        // keyboards and does not stop other characters, hence the parsing below.
        auto *field = new QLineEdit(QString::number(core::Clock::now().date().year() - 1), dialog);
        field->setObjectName(QStringLiteral("fiscalYearField"));
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        layout->addWidget(field);
        auto [no, yes] = dialogActions(layout, dialog,
                                       _l(QStringLiteral("پاشگەز"), QStringLiteral("إلغاء"), QStringLiteral("لغو"),
                                          QStringLiteral("Cancel")),
                                       _l(QStringLiteral("پێشبینین"), QStringLiteral("معاينة"), QStringLiteral("پیشنمایش"),
                                          QStringLiteral("Preview")));
        connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
        connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (!self || !accepted)
            return;
        year = accounting_view::parseYear(field->text());
    }
    // Text that is not an integer ends the action without a message. The dialog has already closed
    // by then, so the user starts again from the period sheet.
    if (!year)
        return;

    // The preview is read before the final dialog exists, so if it fails the user sees the error
    // and is not asked to confirm anything.
    QVariantMap preview;
    try {
        preview = m_state.database.previewFiscalYearClose(*year);
    } catch (const std::exception &error) {
        message(ZeltoServiceMessages::shown(error), true);
        return;
    }
    if (!self)
        return;

    bool confirmed = false;
    {
        QDialog *dialog = makeDialog(this, QStringLiteral("fiscalCloseFinalDialog"),
                                     _l(QStringLiteral("پشتڕاستکردنەوەی کۆتایی"), QStringLiteral("التأكيد النهائي"),
                                        QStringLiteral("تأیید نهایی"), QStringLiteral("Final confirmation")),
                                     420);
        std::unique_ptr<QDialog> owner(dialog);
        auto *layout = new QVBoxLayout(dialog);
        layout->addWidget(dialogTitle(dialog->windowTitle(), dialog));
        // The profit is shown in minor units with the number of decimals beside it, not as a
        // scaled amount. With net_profit_minor 125000 and minor_unit 2 the line reads "Net profit:
        // 125000 (2 decimals)", which stands for 1250.00.
        auto *line = new QLabel(accounting_view::fiscalPreviewLine(
                                    _l(QStringLiteral("قازانجی پاک"), QStringLiteral("صافي الربح"), QStringLiteral("سود خالص"),
                                       QStringLiteral("Net profit")),
                                    preview),
                                dialog);
        line->setObjectName(QStringLiteral("fiscalPreviewLine"));
        layout->addWidget(line);
        // The same function supplies the phrase shown above the field, its placeholder and later
        // the argument of the write, so the three cannot drift apart. For 2024 it must match what
        // fiscalConfirmationMatches expects, "CLOSE 2024".
        const QString expected = accounting_view::fiscalConfirmation(*year);
        layout->addWidget(fieldLabel(expected, dialog));
        auto *field = new QLineEdit(dialog);
        field->setObjectName(QStringLiteral("fiscalConfirmationField"));
        field->setPlaceholderText(expected);
        layout->addWidget(field);
        auto [no, yes] = dialogActions(layout, dialog,
                                       _l(QStringLiteral("پاشگەز"), QStringLiteral("إلغاء"), QStringLiteral("لغو"),
                                          QStringLiteral("Cancel")),
                                       _l(QStringLiteral("داخستن"), QStringLiteral("إقفال"), QStringLiteral("بستن"),
                                          QStringLiteral("Close"), QStringLiteral("Kapat")));
        connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
        const int typedYear = *year;
        // " close 2024 " is accepted for 2024 because the text is trimmed and upper-cased before
        // the comparison. A mismatch rejects the dialog and thereby cancels the whole action,
        // unlike the reopen dialog, which stays open for another try.
        connect(yes, &QPushButton::clicked, dialog, [dialog, field, typedYear] {
            if (accounting_view::fiscalConfirmationMatches(field->text(), typedYear))
                dialog->accept();
            else
                dialog->reject();
        });
        confirmed = dialog->exec() == QDialog::Accepted;
    }
    if (!self || !confirmed)
        return;
    const QString actor = accountingActor();
    const int chosen = *year;
    runAction([this, actor, chosen] {
        // The phrase is built anew from the year instead of passing on what was typed, so
        // differences in case or blanks that the check forgave do not reach the database. The
        // order is actor, phrase, year.
        m_state.database.closeFiscalYear(actor, accounting_view::fiscalConfirmation(chosen), chosen);
    },
              _l(QStringLiteral("ساڵی دارایی بە سەرکەوتوویی داخرا."), QStringLiteral("أُقفلت السنة المالية بنجاح."),
                 QStringLiteral("سال مالی با موفقیت بسته شد."), QStringLiteral("Fiscal year closed successfully.")));
}

// Reverses one fiscal-year close, identified by the id of the given row. It follows the same path
// as reopening a period: ask for a reason, release the dialog, then write through runAction, which
// reports the result and reloads.
void FinancialStatementsScreen::reopenFiscalYear(const QVariantMap &close)
{
    QDialog *dialog = makeDialog(this, QStringLiteral("reverseFiscalCloseDialog"),
                                 _l(QStringLiteral("هەڵوەشاندنەوەی داخستنی ساڵ"), QStringLiteral("عكس إقفال السنة"),
                                    QStringLiteral("برگشت بستن سال"), QStringLiteral("Reverse fiscal close")),
                                 440);
    std::unique_ptr<QDialog> owner(dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(dialogTitle(dialog->windowTitle(), dialog));
    layout->addWidget(fieldLabel(_l(QStringLiteral("هۆکاری ورد"), QStringLiteral("سبب تفصيلي"), QStringLiteral("دلیل کامل"),
                                    QStringLiteral("Detailed reason"), QStringLiteral("Ayrıntılı gerekçe")),
                                 dialog));
    auto *reason = new QPlainTextEdit(dialog);
    reason->setObjectName(QStringLiteral("fiscalReopenReasonField"));
    reason->setFixedHeight(90);
    layout->addWidget(reason);
    auto [no, yes] = dialogActions(layout, dialog,
                                   _l(QStringLiteral("پاشگەز"), QStringLiteral("إلغاء"), QStringLiteral("لغو"),
                                      QStringLiteral("Cancel")),
                                   _l(QStringLiteral("هەڵوەشاندنەوە"), QStringLiteral("عكس"), QStringLiteral("برگشت"),
                                      QStringLiteral("Reverse")));
    connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    // Confirm accepts without checking the length of the reason, so an exception from the database
    // call is what tells the user that the reversal did not go through.
    connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    QPointer<FinancialStatementsScreen> self(this);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QString why = reason->toPlainText().trimmed();
    owner.reset();
    if (!self || !accepted)
        return;
    const QString actor = accountingActor();
    const qint64 id = close.value(QStringLiteral("id")).toLongLong();
    // The time of the reversal is taken from the application's clock when the write runs, not when
    // the dialog opened, so time spent typing the reason is not counted.
    runAction([this, actor, id, why] { m_state.database.reopenFiscalYear(actor, id, why, core::Clock::now()); },
              _l(QStringLiteral("داخستنی ساڵ هەڵوەشێنرایەوە."), QStringLiteral("تم عكس إقفال السنة."),
                 QStringLiteral("بستن سال برگشت داده شد."), QStringLiteral("Fiscal close was reversed.")));
}

// ---- New account ----

void FinancialStatementsScreen::showAddAccount()
{
    // Here the write happens inside the dialog, not through runAction. A refused account, for
    // instance one the database rejects, therefore leaves the dialog open with the typed values
    // still in place.
    QDialog *dialog = makeDialog(this, QStringLiteral("addAccountDialog"),
                                 _l(QStringLiteral("زیادکردنی حساب"), QStringLiteral("إضافة حساب"), QStringLiteral("افزودن حساب"),
                                    QStringLiteral("Add chart account")),
                                 480);
    std::unique_ptr<QDialog> owner(dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->setSpacing(8);
    layout->addWidget(dialogTitle(dialog->windowTitle(), dialog));
    layout->addWidget(fieldLabel(_l(QStringLiteral("کۆدی حساب"), QStringLiteral("رمز الحساب"), QStringLiteral("کد حساب"),
                                    QStringLiteral("Account code")),
                                 dialog));
    auto *code = new QLineEdit(dialog);
    code->setObjectName(QStringLiteral("accountCodeField"));
    layout->addWidget(code);
    layout->addWidget(fieldLabel(_l(QStringLiteral("ناوی حساب"), QStringLiteral("اسم الحساب"), QStringLiteral("نام حساب"),
                                    QStringLiteral("Account name")),
                                 dialog));
    auto *name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("accountNameField"));
    layout->addWidget(name);
    layout->addWidget(fieldLabel(_l(QStringLiteral("جۆری حساب"), QStringLiteral("نوع الحساب"), QStringLiteral("نوع حساب"),
                                    QStringLiteral("Account type")),
                                 dialog));
    auto *type = new QComboBox(dialog);
    type->setObjectName(QStringLiteral("accountTypeMenu"));
    // Each item shows the translated type but carries the untranslated one as its data. The write
    // reads the data, so the stored type does not depend on the interface language.
    for (const QString &value : accounting_view::accountTypes())
        type->addItem(ZeltoI18n::translate(value), value);
    layout->addWidget(type);
    auto *sideRow = new QHBoxLayout;
    QButtonGroup *side = segments({{QStringLiteral("debit"), _l(QStringLiteral("قەرزار"), QStringLiteral("مدين"),
                                                                 QStringLiteral("بدهکار"), QStringLiteral("Debit"))},
                                   {QStringLiteral("credit"), _l(QStringLiteral("بستانکار"), QStringLiteral("دائن"),
                                                                  QStringLiteral("بستانکار"), QStringLiteral("Credit"))}},
                                  QStringLiteral("debit"), sideRow, dialog, QStringLiteral("side_"));
    layout->addLayout(sideRow);
    auto [no, yes] = dialogActions(layout, dialog,
                                   _l(QStringLiteral("پاشگەزبوونەوە"), QStringLiteral("إلغاء"), QStringLiteral("انصراف"),
                                      QStringLiteral("Cancel")),
                                   _l(QStringLiteral("زیادکردن"), QStringLiteral("إضافة"), QStringLiteral("افزودن"),
                                      QStringLiteral("Add"), QStringLiteral("Ekle")));
    connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<FinancialStatementsScreen> self(this);
    // The dialog is accepted only after the database call has returned without throwing. An
    // accepted result below thus means that the account exists.
    connect(yes, &QPushButton::clicked, dialog, [this, dialog, code, name, type, side] {
        const QString sideValue = side->checkedButton() ? side->checkedButton()->property("value").toString()
                                                        : QStringLiteral("debit");
        try {
            // Type, code, name and side are all strings, so a wrong order would compile. Code and
            // name are passed as typed, without trimming here.
            m_state.database.createAccountingAccount(type->currentData().toString(), code->text(), name->text(),
                                                     sideValue);
        } catch (const std::exception &error) {
            message(ZeltoServiceMessages::shown(error), true);
            return;
        }
        dialog->accept();
    });
    const bool added = dialog->exec() == QDialog::Accepted;
    owner.reset();
    if (!self || !added)
        return;
    // The account was already written by the confirm handler, so the write is empty. This call is
    // there for the reload, which brings the new account into the page, and for the message after
    // it.
    runAction([] {}, _l(QStringLiteral("حسابەکە زیاد کرا."), QStringLiteral("تمت إضافة الحساب."),
                        QStringLiteral("حساب افزوده شد."), QStringLiteral("Account added.")));
}

// ---- Manual journal ----

void FinancialStatementsScreen::showManualJournal()
{
    // The account menus are filled from the chart in the loaded page data, so the dialog needs a
    // finished load.
    if (!m_data)
        return;
    const QList<QVariantMap> accounts = accounting_view::activeAccounts(m_data->vizivoro);
    // A journal needs two different accounts. The check also guarantees that index 1 exists, which
    // the credit menu below selects from the start.
    if (accounts.size() < 2) {
        message(_l(QStringLiteral("لانیکەم دوو حسابی چالاک پێویستە."), QStringLiteral("يلزم حسابان نشطان على الأقل."),
                   QStringLiteral("حداقل دو حساب فعال لازم است."), QStringLiteral("At least two active accounts are required.")),
                true);
        return;
    }
    const QString language = m_state.language();
    // The currency and the date are the state of the open dialog. Handlers change them by
    // reference and the confirm handler reads them, so both are declared before the dialog's owner
    // and outlive the dialog.
    QString currency = accounting_view::initialJournalCurrency(language, m_state.tomanPerUsd, m_state.usdRate);
    QDateTime date = core::Clock::now();

    QDialog *dialog = makeDialog(this, QStringLiteral("manualJournalDialog"),
                                 _l(QStringLiteral("تۆماری دەستی دوو-لایەنە"), QStringLiteral("قيد يدوي مزدوج"),
                                    QStringLiteral("سند دستی دوطرفه"), QStringLiteral("Manual double-entry journal")),
                                 520);
    std::unique_ptr<QDialog> owner(dialog);
    auto *outer = new QVBoxLayout(dialog);
    // The inputs sit in a scroll area while the title and the action buttons stay outside it, so
    // on a low window the buttons remain reachable without scrolling.
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *layout = new QVBoxLayout(body);
    layout->setSpacing(8);
    scroll->setWidget(body);
    outer->addWidget(dialogTitle(dialog->windowTitle(), dialog));
    outer->addWidget(scroll, 1);

    auto *kindRow = new QHBoxLayout;
    QButtonGroup *kind = segments({{QStringLiteral("manual"), _l(QStringLiteral("دەستی"), QStringLiteral("يدوي"),
                                                                  QStringLiteral("دستی"), QStringLiteral("Manual"))},
                                   {QStringLiteral("adjusting"), _l(QStringLiteral("ڕێکخستن"), QStringLiteral("تسوية"),
                                                                     QStringLiteral("تعدیلی"), QStringLiteral("Adjusting"), QStringLiteral("Düzeltme"))}},
                                  QStringLiteral("manual"), kindRow, body, QStringLiteral("kind_"));
    // The positions follow the order in which the choices were passed to segments(): 0 is manual
    // and 1 is adjusting. Reordering the choices would exchange the icons.
    icons::setButtonIcon(kind->buttons().at(0), glyph::note, el::colors::gold, 16);
    icons::setButtonIcon(kind->buttons().at(1), glyph::tune, el::colors::gold, 16);
    layout->addLayout(kindRow);

    layout->addWidget(fieldLabel(_l(QStringLiteral("دراوی قەید"), QStringLiteral("عملة القيد"), QStringLiteral("ارز سند"),
                                    QStringLiteral("Journal currency")),
                                 body));
    auto *currencyMenu = new QComboBox(body);
    currencyMenu->setObjectName(QStringLiteral("journalCurrencyMenu"));
    QStringList offered = accounting_view::journalCurrencies(language, m_state.tomanPerUsd, m_state.usdRate);
    // Without this step a currency missing from the offered list would give indexOf() the result
    // -1. The menu would then show no selection while the held currency would still be used for
    // posting.
    if (!offered.contains(currency))
        offered.prepend(currency); // the held currency stays visible and chosen
    for (const QString &code : offered)
        currencyMenu->addItem(icons::icon(glyph::exchange, el::colors::gold, 16),
                              format::currencyCompactLabel(code, language), code);
    // The handler is connected further down, so this selection does not trigger it. That is why
    // the hint is filled by a separate call.
    currencyMenu->setCurrentIndex(int(offered.indexOf(currency)));
    layout->addWidget(currencyMenu);
    auto *hint = new QLabel(body);
    hint->setObjectName(QStringLiteral("journalCurrencyHint"));
    hint->setWordWrap(true);
    hint->setProperty("role", QStringLiteral("small"));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoContrast::mutedText().name()));
    // The label is isolated for text direction before it is placed in the sentence. A Latin
    // currency code inside a right-to-left sentence could otherwise reorder the words or
    // punctuation around it.
    const auto updateHint = [this, hint, language](const QString &code) {
        const QString label = format::isolated(format::currencyCompactLabel(code, language));
        hint->setText(_l(QStringLiteral("بڕەکان بە ") + label + QStringLiteral(" داخڵ دەکرێن و نرخی مێژوویی لەگەڵ قەیدەکە دەپارێزرێت."),
                         QStringLiteral("تُدخل المبالغ بعملة ") + label + QStringLiteral(" ويُحفظ سعر الصرف التاريخي مع القيد."),
                         QStringLiteral("مبالغ با ") + label + QStringLiteral(" وارد میشوند و نرخ تاریخی همراه سند ذخیره میشود."),
                         QStringLiteral("Amounts are entered in ") + label
                             + QStringLiteral(" and the historical rate is stored with the journal.")));
    };
    updateHint(currency);
    // Keeps the held currency and the hint in step with the menu. The amount field is left alone:
    // a typed 100 stays 100 and is then taken as an amount in the newly chosen currency, with no
    // conversion.
    connect(currencyMenu, &QComboBox::currentIndexChanged, dialog, [currencyMenu, &currency, updateHint] {
        currency = currencyMenu->currentData().toString();
        updateHint(currency);
    });
    layout->addWidget(hint);

    layout->addWidget(fieldLabel(_l(QStringLiteral("تێبینی"), QStringLiteral("البيان"), QStringLiteral("شرح"),
                                    QStringLiteral("Memo"), QStringLiteral("Açıklama")),
                                 body));
    auto *memo = new QLineEdit(body);
    memo->setObjectName(QStringLiteral("journalMemoField"));
    layout->addWidget(memo);

    // Both menus list the same active accounts and carry the account code as item data, so the
    // shown name can be translated freely. The list is captured by reference, which is enough
    // because the helper is used only within this method.
    const auto accountMenu = [&accounts, body](const char *name, int initial) {
        auto *menu = new QComboBox(body);
        menu->setObjectName(QString::fromLatin1(name));
        for (const QVariantMap &account : accounts) {
            const QString code = accounting_view::text(account, QStringLiteral("code"));
            // Code and name are joined first and the numbers isolated afterwards, so that the code
            // keeps its place and digit order beside a right-to-left account name.
            menu->addItem(format::isolateNumbers(code + QStringLiteral(" • ")
                                                 + accounting_view::ledgerText(accounting_view::text(account, QStringLiteral("name")))),
                          code);
        }
        menu->setCurrentIndex(initial);
        return menu;
    };
    layout->addWidget(fieldLabel(_l(QStringLiteral("حسابی قەرزار"), QStringLiteral("حساب مدين"), QStringLiteral("حساب بدهکار"),
                                    QStringLiteral("Debit account")),
                                 body));
    auto *debitMenu = accountMenu("debitAccountMenu", 0);
    layout->addWidget(debitMenu);
    layout->addWidget(fieldLabel(_l(QStringLiteral("حسابی بستانکار"), QStringLiteral("حساب دائن"), QStringLiteral("حساب بستانکار"),
                                    QStringLiteral("Credit account")),
                                 body));
    // Starting at the second account while the debit menu starts at the first gives two different
    // rows at once, as a valid entry requires. The user can still pick the same account twice; the
    // confirm handler catches that.
    auto *creditMenu = accountMenu("creditAccountMenu", 1);
    layout->addWidget(creditMenu);
    layout->addWidget(fieldLabel(_l(QStringLiteral("بڕ"), QStringLiteral("المبلغ"), QStringLiteral("مبلغ"),
                                    QStringLiteral("Amount"), QStringLiteral("Tutar")),
                                 body));
    auto *amount = new QLineEdit(body);
    amount->setObjectName(QStringLiteral("journalAmountField"));
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(amount);

    auto *dateButton = dialogButton(format::dateText(date), "journalDateButton", QStringLiteral("outlined"), body);
    icons::setButtonIcon(dateButton, glyph::calendar, el::colors::gold, 18);
    // The calendar works on its own copy of the day, and the journal date changes only when the
    // picker is accepted. Cancelling leaves both the date and the button text as they were.
    connect(dateButton, &QPushButton::clicked, dialog, [dialog, dateButton, &date] {
        QDialog picker(dialog);
        picker.setObjectName(QStringLiteral("journalDatePicker"));
        auto *column = new QVBoxLayout(&picker);
        auto *calendar = new DateCalendar(&picker);
        calendar->setObjectName(QStringLiteral("journalCalendar"));
        calendar->setDateRange(kFirstDate, kLastDate);
        calendar->setSelectedDate(date.date());
        column->addWidget(calendar);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
        // Double-clicking a day or pressing Enter on it accepts the picker at once, with the same
        // effect as selecting the day and pressing OK.
        QObject::connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
        column->addWidget(buttons);
        if (picker.exec() == QDialog::Accepted) {
            // Just the day is replaced and the time from when the dialog was opened is kept. If it
            // was opened on 10 May at 14:35 and 3 May is picked, the journal is dated 3 May 14:35.
            date = QDateTime(calendar->selectedDate(), date.time());
            dateButton->setText(format::dateText(date));
        }
    });
    layout->addWidget(dateButton);
    layout->addStretch(1);

    auto [no, yes] = dialogActions(outer, dialog,
                                   _l(QStringLiteral("پاشگەزبوونەوە"), QStringLiteral("إلغاء"), QStringLiteral("انصراف"),
                                      QStringLiteral("Cancel")),
                                   _l(QStringLiteral("پۆستکردن"), QStringLiteral("ترحيل"), QStringLiteral("ثبت سند"),
                                      QStringLiteral("Post journal")));
    connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    // Captures the local variables by reference, which holds because the handler can only run
    // while exec() below is active in this same method. Moving the dialog to a non-blocking open()
    // would leave these references dangling.
    connect(yes, &QPushButton::clicked, dialog, [&, this] {
        const QString debit = debitMenu->currentData().toString();
        const QString credit = creditMenu->currentData().toString();
        // Invalid input is reported while the dialog stays open, so nothing typed is lost. This
        // check must precede the parsing below, because it is what guarantees that the amount can
        // be read.
        if (!accounting_view::manualEntryValid(memo->text(), amount->text(), debit, credit)) {
            message(_l(QStringLiteral("تێبینی، دوو حسابی جیاواز و بڕێکی دروست داخڵ بکە."),
                       QStringLiteral("أدخل بياناً وحسابين مختلفين ومبلغاً صحيحاً."),
                       QStringLiteral("شرح، دو حساب متفاوت و مبلغ معتبر وارد کنید."),
                       QStringLiteral("Enter a memo, two different accounts and a valid amount.")),
                    true);
            return;
        }
        // Taking the value without a test relies on the check above, which requires an amount
        // above 0 and so a successful parse. "1,250.50" loses its comma and becomes 1250.5.
        const double value = *accounting_view::parseAmount(amount->text());
        const QString journalKind = kind->checkedButton() ? kind->checkedButton()->property("value").toString()
                                                          : QStringLiteral("manual");
        try {
            // One value feeds both lines, so the debit and the credit are equal by construction.
            // The rate is worked out from the application's rates at the moment of posting and
            // goes along with the journal; the chosen journal date does not influence which rate
            // is taken.
            m_state.database.postManualJournal(accountingActor(), currency, date, journalKind,
                                               accounting_view::manualJournalLines(debit, credit, value),
                                               format::baseRateForCurrency(currency, m_state.tomanPerUsd, m_state.usdRate),
                                               memo->text());
        } catch (const std::exception &error) {
            // A refused posting is shown and the dialog remains open, so the entry can be
            // corrected and posted again.
            message(ZeltoServiceMessages::shown(error), true);
            return;
        }
        dialog->accept();
    });
    // The height follows the window less 60, held between 520 and 760. A window 700 high gives
    // 640, one 500 high gives 520 and one 1000 high gives 760.
    dialog->resize(520, qMin(760, qMax(520, window()->height() - 60)));
    QPointer<FinancialStatementsScreen> self(this);
    const bool posted = dialog->exec() == QDialog::Accepted;
    owner.reset();
    if (!self || !posted)
        return;
    // The journal has already been posted in the confirm handler, so the empty write leaves just
    // the reload and the success message. Posting here again would book the entry twice.
    runAction([] {}, _l(QStringLiteral("تۆماری دەستی بە سەرکەوتوویی پۆست کرا."), QStringLiteral("تم ترحيل القيد اليدوي بنجاح."),
                        QStringLiteral("سند دستی با موفقیت ثبت شد."), QStringLiteral("Manual journal posted successfully.")));
}

// ---- Reversal ----

void FinancialStatementsScreen::reverseJournal(const QVariantMap &journal)
{
    // While a PIN is being checked, a second reversal is turned away here. This also covers a
    // reversal button that was created after the existing ones had been disabled.
    if (m_checkingPin)
        return;
    QDialog *dialog = makeDialog(this, QStringLiteral("reverseJournalDialog"),
                                 _l(QStringLiteral("پێچەوانەکردنەوەی تۆمار"), QStringLiteral("عكس القيد"),
                                    QStringLiteral("معکوسکردن سند"), QStringLiteral("Reverse journal"), QStringLiteral("Yevmiyeyi ters çevir")),
                                 420);
    std::unique_ptr<QDialog> owner(dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(dialogTitle(dialog->windowTitle(), dialog));
    layout->addWidget(fieldLabel(_l(QStringLiteral("هۆکار"), QStringLiteral("السبب"), QStringLiteral("دلیل"),
                                    QStringLiteral("Reason"), QStringLiteral("Gerekçe")),
                                 dialog));
    auto *reason = new QLineEdit(dialog);
    reason->setObjectName(QStringLiteral("reversalReasonField"));
    layout->addWidget(reason);
    auto [no, yes] = dialogActions(layout, dialog,
                                   _l(QStringLiteral("پاشگەزبوونەوە"), QStringLiteral("إلغاء"), QStringLiteral("انصراف"),
                                      QStringLiteral("Cancel")),
                                   _l(QStringLiteral("پێچەوانەکردنەوە"), QStringLiteral("عكس"), QStringLiteral("معکوس"),
                                      QStringLiteral("Reverse")));
    connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    reason->setFocus();
    QPointer<FinancialStatementsScreen> self(this);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QString typed = reason->text();
    owner.reset();
    // A blank reason ends the action silently, before any PIN is asked for. The trimmed copy
    // serves this test alone; the reason is later passed on exactly as typed.
    if (!self || !accepted || typed.trimmed().isEmpty())
        return;
    const QString actor = accountingActor();
    const qint64 id = journal.value(QStringLiteral("id")).toLongLong();
    // The shared last step of all three paths below, which differ in the approval they hand over.
    // The approval is a callable passed along with the write, so its answer is obtained inside the
    // database call and an exception from there is reported by runAction.
    const auto reverse = [this, actor, id, typed](const credential_checks::Approval &approval) {
        runAction([this, actor, id, typed, approval] {
            m_state.database.reverseManualJournal(actor, core::Clock::now(), id, typed, approval);
        },
                  _l(QStringLiteral("تۆمارەکە پێچەوانە کرایەوە."), QStringLiteral("تم عكس القيد."), QStringLiteral("سند معکوس شد."),
                     QStringLiteral("Journal reversed.")));
    };
    // Only a manager PIN of its own guards the reversal; the sign-in PIN never stands in for it.
    if (!m_state.database.managerPinIsSet()) {
        // With no manager PIN set there is nothing to compare, so the approval simply answers yes
        // and the user is not prompted.
        reverse([] { return true; });
        return;
    }
    // The prompt comes from a replaceable callback. If none is set the result is nullopt, which is
    // handled like a dismissed prompt and not like an approval.
    const std::optional<QString> pin = askManagerPin ? askManagerPin() : std::nullopt;
    if (!self)
        return;
    if (!pin) {
        // A dismissed prompt does not end the action here. The call goes on with an approval that
        // answers no, so the database call learns of the refusal and the user sees whatever
        // runAction reports.
        reverse([] { return false; });
        return;
    }
    // The PIN is hashed beside the window; the reversal buttons wait meanwhile, and the check's
    // outcome is written when the reversal runs the approval.
    m_checkingPin = true;
    // Disabling the buttons shows that the page is busy, while m_checkingPin is what actually
    // blocks a second start. Both are needed, because a rebuild of the page may bring new, enabled
    // buttons.
    const auto reversals = findChildren<QWidget *>(QStringLiteral("reverseJournalButton"));
    for (QWidget *button : reversals)
        button->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // The method returns without waiting for the result, so the callback carries its own copies of
    // the actor, id and reason through the captured step. The journal reference and the local
    // variables of this method are not available to it.
    credential_checks::prepareSecurityPin(m_state, *pin, /*manager=*/true, this,
                                          [this, reverse](credential_checks::Approval approval) {
                                              // The flag, the cursor and the buttons are restored
                                              // before the reversal runs, so an error during the
                                              // write does not leave the page locked.
                                              m_checkingPin = false;
                                              unsetCursor();
                                              // The buttons are looked up again by name instead of
                                              // reusing the earlier list, whose pointers may no
                                              // longer be valid if the page was rebuilt during the
                                              // check.
                                              for (QWidget *button : findChildren<QWidget *>(QStringLiteral("reverseJournalButton")))
                                                  button->setEnabled(true);
                                              reverse(approval);
                                          });
}

// ---- Integrity repair ----

void FinancialStatementsScreen::runIntegrityRepair()
{
    // A repeated request during a running repair is ignored. The flag is cleared by the finish
    // step below, so each way out of the repair has to pass through it while the page exists.
    if (m_repairing)
        return;
    m_repairing = true;
    // The flag is set before the rebuild so that the page is drawn in its repairing state; the
    // other way round, the rebuild would show the ordinary page.
    rebuild();
    QPointer<FinancialStatementsScreen> self(this);
    // The busy card is painted before the resynchronisation holds the event loop.
    QTimer::singleShot(0, this, [this, self] {
        // Ends the repairing state and redraws the page. It holds a QPointer instead of this
        // because it is also called from the reload's callback, which can come after the page has
        // gone.
        const auto finish = [self] {
            if (!self)
                return;
            self->m_repairing = false;
            self->rebuild();
        };
        try {
            m_state.database.synchronizeAccountingLedger();
        } catch (const std::exception &error) {
            // When the resynchronisation itself fails there is nothing new to load, so the repair
            // stops here: the error is shown and the page leaves its repairing state without a
            // refresh.
            message(ZeltoServiceMessages::shown(error), true);
            finish();
            return;
        }
        try {
            m_state.reload();
        } catch (const std::exception &) {
            // A failing application reload does not stop the repair.
        }
        // The application reload may affect the user interface, so the page is checked once more
        // before its own members are used.
        if (!self)
            return;
        // The page's figures are loaded again from the resynchronised ledger, and the repair
        // counts as finished when this load answers. Until then m_repairing stays set and a
        // further repair is refused.
        refresh([self, finish](const QString &error) {
            if (!self)
                return;
            if (!error.isEmpty())
                self->message(error, true);
            else
                self->message(self->_l(QStringLiteral("ژمێریاری و بەهای کۆگا دووبارە هاوتا کرانەوە."),
                                       QStringLiteral("تمت إعادة مزامنة المحاسبة وقيمة المخزون."),
                                       QStringLiteral("حسابداری و ارزش موجودی دوباره همگام شد."),
                                       QStringLiteral("Accounting and inventory valuation were resynchronized.")));
            // Runs after a failed load as well as after a good one; otherwise the page would
            // remain in its repairing state and refuse the next attempt.
            finish();
        });
    });
}
