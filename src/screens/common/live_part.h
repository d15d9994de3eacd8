#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

// A page made once and shown anew in place: each part of it that depends on the language, the
// theme or the page's values has a function that draws that part into its widgets. The function
// runs at once and again whenever showLiveParts() is called on a widget above it; it goes with its
// widget.
namespace live_part {

void add(QObject *widget, std::function<void()> show);
// Runs the functions of every part below the root, in the order they were added under each widget.
void showAll(QObject *root);
// Sets the style sheet only when it differs: each setting restyles the widget and all below it.
void setSheet(QWidget *widget, const QString &sheet);

} // namespace live_part
