#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <functional>

namespace pageMakeup {

// What a page is made of once deferred deletions have run: how many widgets it holds and the
// texts they show (labels, buttons with their tips, line edits, combo box items, tabs), sorted. A
// page that follows a live language switch in place compares equal to the page made anew in
// that language.
struct Makeup
{
    int widgets = 0;
    QStringList texts;
};

inline Makeup of(QWidget *root)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Makeup result;
    const auto widgets = root->findChildren<QWidget *>();
    result.widgets = int(widgets.size());
    for (QWidget *widget : widgets) {
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            result.texts << label->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            result.texts << button->text() + QStringLiteral(" | ") + button->toolTip();
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            result.texts << edit->text() + QStringLiteral(" | ") + edit->placeholderText();
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                result.texts << combo->itemText(i);
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                result.texts << tabs->tabText(i);
        }
    }
    result.texts.sort();
    return result;
}

// Runs the event loop until the condition holds (true) or ten seconds have passed (false): a
// page's read on a reader thread lands through the loop.
inline bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace pageMakeup

namespace pageMakeup {

// A centre whose first read (or the read under way) has landed.
template<class Centre>
Centre &loaded(Centre &centre)
{
    waitFor([&centre] { return !centre.isLoading(); });
    return centre;
}

} // namespace pageMakeup
