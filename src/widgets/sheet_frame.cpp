#include "widgets/sheet_frame.h"

#include "core/theme/zelto_theme.h"
#include "widgets/common.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace sheet_frame {

namespace {

constexpr const char *backdropName = "sheetBackdrop";

QString cssColour(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

// The dim over a window: it fills the window and follows its size, and takes the clicks that
// would otherwise reach the page under a modal sheet.
class Backdrop : public QWidget
{
public:
    explicit Backdrop(QWidget *window) : QWidget(window)
    {
        setObjectName(QString::fromLatin1(backdropName));
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.35f));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
};

// Dims the dialog's window while the dialog shows; a dialog over another sheet dims that sheet,
// whichever window it was given as its parent (a PIN prompt over a form names the main window).
class DimWhileOpen : public QObject
{
public:
    explicit DimWhileOpen(QDialog *dialog) : QObject(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = static_cast<QDialog *>(watched);
        if (event->type() == QEvent::Show && !m_backdrop) {
            QWidget *under = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != dialog && modal->isVisible())
                under = modal;
            if (under)
                m_backdrop = new Backdrop(under);
        } else if (event->type() == QEvent::Hide && m_backdrop) {
            m_backdrop->hide();
            m_backdrop->deleteLater();
            m_backdrop = nullptr;
        }
        return false;
    }

private:
    QPointer<Backdrop> m_backdrop;
};

} // namespace

void frame(QDialog *dialog, int minimumWidth)
{
    if (!dialog || dialog->property("sheetFrame").toBool())
        return;
    dialog->setProperty("sheetFrame", true);
    dialog->setAttribute(Qt::WA_StyledBackground);
    // The outline in the accent's tint reads on both themes' surfaces.
    dialog->setStyleSheet(dialog->styleSheet()
                          + QStringLiteral("\nQDialog[sheetFrame=\"true\"] { background: %1; border: 2px solid %2; }")
                                .arg(ZeltoColors::surface().name(), cssColour(tinted(ZeltoColors::accent, 0.55))));
    const QWidget *window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const int room = window ? window->width() - 32 : minimumWidth;
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(), std::min(minimumWidth, std::max(room, 0))));
    new DimWhileOpen(dialog);
}

QWidget *backdropOf(const QWidget *window)
{
    if (!window)
        return nullptr;
    for (QWidget *child : window->findChildren<QWidget *>(QString::fromLatin1(backdropName), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

} // namespace sheet_frame
