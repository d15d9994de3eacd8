#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

// The recovery screen shown instead of the application when the start-up failed. It is final:
// the user copies the error for support and closes the program.
class StartupFailureApp : public QWidget
{
    Q_OBJECT

public:
    static constexpr int copiedMessageMs = 4000;

    // `sentence`, where given, is what the person reads (a source text of the catalogues); the error
    // itself is then kept for support (its tooltip and the copy).
    StartupFailureApp(const QString &errorText, const QString &language, const QString &sentence = {},
                      QWidget *parent = nullptr);

    QString errorText() const { return m_error; }
    QPushButton *copyButton() const { return m_copyButton; }
    QLabel *errorLabel() const { return m_errorLabel; }
    // The floating message shown after copying; hidden when none is shown.
    QLabel *messageLabel() const { return m_message; }
    const QTimer &messageTimer() const { return m_messageTimer; }

    void _copyError();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeMessage();
    void updateErrorLines();

    QString m_error;
    QString m_sentence;
    QLabel *m_errorLabel;
    QPushButton *m_copyButton;
    QLabel *m_message;
    QTimer m_messageTimer;
};
