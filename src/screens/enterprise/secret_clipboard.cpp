/*
 * Puts a secret on the clipboard and clears it once its lifetime has passed.
 */
#include "screens/enterprise/secret_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace enterprise_ui {

void copySecret(const QString &secret, std::chrono::milliseconds lifetime)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(secret);
    QTimer::singleShot(lifetime, qApp, [secret] {
        QClipboard *board = QGuiApplication::clipboard();
        // Text copied in the meantime differs from the secret and stays.
        if (board->text() == secret)
            board->clear();
    });
}

} // namespace enterprise_ui
