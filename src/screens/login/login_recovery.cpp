// PIN recovery: the account e-mail and password of the first registration allow a new main PIN.

#include "state/app_state.h"
#include "state/credential_checks.h"
#include "core/i18n/service_messages.h"
#include "core/fonts.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/login/login_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace access_kit;

// Runs the recovery sheet as a modal dialog and returns when it closes. The button first has the
// account e-mail and password checked, and the answer arrives later in passwordChecked; an
// accepted password is what leads on to the PIN fields and to setSecurityPin(). A failed check, a
// refused password, a malformed PIN or a failed save shows a message and leaves the sheet open
// with its entries, so the person can correct them and press again.
void LoginScreen::_recoverPin()
{
    QPointer<LoginScreen> guard(this);
    BottomSheet sheet(this, 560);
    sheet.setObjectName(QStringLiteral("pinRecoverySheet"));
    sheet.setLayoutDirection(isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    // rebuild() puts the language's font families on the page's content widget, not on the page
    // itself, so the sheet, whose parent is the page, has to set them on its own.
    QFont font = sheet.font();
    font.setFamilies(fonts::resolvedFamilies(fontFamilyFor(m_language)));
    sheet.setFont(font);
    auto *layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->setSpacing(10);

    auto *handle = new QFrame(&sheet);
    handle->setFixedSize(42, 4);
    handle->setStyleSheet(QStringLiteral("background: #7C8799; border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addWidget(label(QStringLiteral("⚿ ") + shown(QStringLiteral("گەڕاندنەوەی PIN"), QStringLiteral("استعادة PIN"),
                                                        QStringLiteral("PIN recovery"), QStringLiteral("بازیابی PIN")),
                            &sheet, 14, true));
    layout->addWidget(label(shown(QStringLiteral("ئیمەیڵ و پاسۆردی یەکەم تۆمارکردن بەکاربهێنە."),
                                  QStringLiteral("استخدم البريد وكلمة المرور المسجلين أول مرة."),
                                  QStringLiteral("Use the email and password from first-time registration."),
                                  QStringLiteral("از ایمیل و رمز عبوری که هنگام ثبتنام اولیه وارد کردهاید استفاده کنید.")),
                            &sheet, 9, false, kGrey));

    // Puts a caption and its input under what the sheet already holds, so the order of the calls
    // is the order on screen. The returned input belongs to the sheet; callers add the echo mode,
    // length and direction.
    const auto field = [&](const char *name, const QString &caption) {
        layout->addWidget(label(caption, &sheet, 9, false, kGrey));
        auto *edit = new QLineEdit(&sheet);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; padding: 8px; }"));
        layout->addWidget(edit);
        return edit;
    };
    QLineEdit *email = field("recoveryEmail", shown(QStringLiteral("ئیمەیڵ"), QStringLiteral("البريد الإلكتروني"),
                                                    QStringLiteral("Email"), QStringLiteral("ایمیل")));
    // The e-mail is filled in from the state but stays editable; what is checked is the field's
    // text, not the stored address.
    email->setText(m_state.ownerEmail);
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    email->setLayoutDirection(Qt::LeftToRight);
    QLineEdit *password = field("recoveryPassword", shown(QStringLiteral("پاسۆرد"), QStringLiteral("كلمة المرور"),
                                                          QStringLiteral("Password"), QStringLiteral("رمز عبور")));
    password->setEchoMode(QLineEdit::Password);
    auto *eye = new QPushButton(QStringLiteral("👁"), &sheet);
    eye->setObjectName(QStringLiteral("recoveryPasswordEye"));
    eye->setFlat(true);
    // The field's own echo mode is the state that is toggled, so no separate flag can fall out of
    // step with it.
    QObject::connect(eye, &QPushButton::clicked, &sheet, [password] {
        password->setEchoMode(password->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    });
    layout->addWidget(eye, 0, Qt::AlignRight);
    QLineEdit *newPin = field("recoveryNewPin", shown(QStringLiteral("PIN ـی نوێ (4 ژمارە)"), QStringLiteral("رمز PIN جديد (4 أرقام)"),
                                                      QStringLiteral("New PIN (4 digits)"), QStringLiteral("PIN جدید (۴ رقم)")));
    QLineEdit *confirm = field("recoveryConfirmPin", shown(QStringLiteral("دووبارە PIN"), QStringLiteral("تأكيد PIN"),
                                                           QStringLiteral("Confirm PIN"), QStringLiteral("تأیید PIN")));
    // The digits hint only steers on-screen keyboards, and the length limit counts characters of
    // every kind. Letters can therefore still be typed, and the pattern in passwordChecked has to
    // refuse them.
    for (QLineEdit *edit : {newPin, confirm}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(4);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        edit->setLayoutDirection(Qt::LeftToRight);
    }
    auto *set = new QPushButton(QStringLiteral("↻ ") + shown(QStringLiteral("دانانی PIN ـی نوێ"), QStringLiteral("تعيين PIN جديد"),
                                                            QStringLiteral("Set new PIN"), QStringLiteral("تنظیم PIN جدید")),
                                &sheet);
    set->setObjectName(QStringLiteral("setNewPinButton"));
    set->setMinimumHeight(46);
    layout->addWidget(set);

    // Declared before the button is connected because the click handler refers to it, and filled
    // in further down. No click can find it empty, since clicks are first delivered inside exec(),
    // after the assignment.
    std::function<void(bool, std::exception_ptr)> passwordChecked;
    QObject::connect(set, &QPushButton::clicked, &sheet, [&] {
        // The password is hashed beside the window; the button stays as it is, and each press is
        // one check of the fields as they stand then.
        credential_checks::checkAccountPassword(m_state, email->text(), password->text(), &sheet,
                                     [&](bool accepted, std::exception_ptr error) { passwordChecked(accepted, error); });
    });
    // The order of the tests matters: the new PIN is looked at once the account password has been
    // accepted, so nothing is stored on the strength of the PIN fields alone.
    passwordChecked = [&](bool accepted, std::exception_ptr error) {
        // An error means that the check gave no answer, which is different from a refused
        // password, so it gets its own message and accepted is not looked at.
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &failure) {
                showMessage(&sheet, ZeltoServiceMessages::forPerson(failure));
            }
            return;
        }
        if (!accepted) {
            showMessage(&sheet, shown(QStringLiteral("ئیمەیڵ یان پاسۆرد هەڵەیە."), QStringLiteral("البريد أو كلمة المرور غير صحيحة."),
                                      QStringLiteral("Incorrect email or password."), QStringLiteral("ایمیل یا رمز عبور نادرست است.")));
            return;
        }
        // Both PIN fields are read when the answer arrives, not when the button was pressed, so
        // digits changed in between are the ones that count.
        const QString pin = newPin->text().trimmed();
        // The anchored pattern has to cover the whole text, and [0-9] takes ASCII digits alone:
        // "1234" passes, "۱۲۳۴" does not. "123 " fills the four characters but is trimmed to "123"
        // and refused.
        static const QRegularExpression fourDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
        if (!fourDigits.match(pin).hasMatch() || pin != confirm->text().trimmed()) {
            showMessage(&sheet, shown(QStringLiteral("PIN دەبێت 4 ژمارە بێت و دوو خانەکە یەکسان بن."),
                                      QStringLiteral("يجب أن يكون PIN من 4 أرقام ومتطابقاً."),
                                      QStringLiteral("PIN must be 4 digits and both values must match."),
                                      QStringLiteral("PIN باید ۴ رقم و هر دو مقدار یکسان باشد.")));
            return;
        }
        // Storing the PIN can throw. The sheet is then not accepted, so the success message below
        // is not shown for a PIN that was not saved.
        try {
            m_state.setSecurityPin(pin);
        } catch (const std::exception &error) {
            showMessage(&sheet, ZeltoServiceMessages::forPerson(error));
            return;
        }
        sheet.accept();
    };

    const int result = sheet.exec();
    if (result == QDialog::Accepted && guard) {
        // Whatever was typed on the sign-in page belongs to the time before the new PIN. The
        // member is cleared as well as the field, because a rebuilt page fills its field from
        // m_pinText. Recovery does not sign in: the new PIN still has to be entered.
        m_pinText.clear();
        if (m_pinField)
            m_pinField->clear();
        showMessage(this, shown(QStringLiteral("PIN ـی نوێ بە سەرکەوتوویی دانرا."), QStringLiteral("تم تعيين PIN الجديد بنجاح."),
                                QStringLiteral("The new PIN was set successfully."), QStringLiteral("PIN جدید با موفقیت تنظیم شد.")));
    }
}
