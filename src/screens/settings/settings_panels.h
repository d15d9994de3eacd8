#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class QVBoxLayout;
struct WalletAccount;

// The small elements the settings page is made of.
namespace settings_panels {

// Material icon code points used by the page.
namespace glyph {
constexpr char16_t receipt = 0xe8b0;
constexpr char16_t badge = 0xe851; // account_box
constexpr char16_t accountTree = 0xe97a;
constexpr char16_t sparkle = 0xe65f;
constexpr char16_t watermark = 0xe06b;
constexpr char16_t addPhoto = 0xe43e;
constexpr char16_t translate = 0xe8e2;
constexpr char16_t globe = 0xe80b;
constexpr char16_t palette = 0xe40a;
constexpr char16_t sun = 0xe518;
constexpr char16_t moon = 0xe51c;
constexpr char16_t briefcase = 0xe8f9;
constexpr char16_t shield = 0xe8e8; // verified_user
constexpr char16_t shieldPerson = 0xe32a; // security
constexpr char16_t lock = 0xe897;
constexpr char16_t timer = 0xe425;
constexpr char16_t privacy = 0xe8e8;
constexpr char16_t save = 0xe161;
constexpr char16_t visibility = 0xe8f4;
constexpr char16_t visibilityOff = 0xe8f5;
constexpr char16_t bank = 0xe84f;
constexpr char16_t wallet = 0xe850;
constexpr char16_t shoppingBag = 0xf1cc;
constexpr char16_t assignmentReturn = 0xe860;
constexpr char16_t inventory = 0xe179;
constexpr char16_t calculate = 0xea5f;
constexpr char16_t update = 0xe923;
constexpr char16_t cloudDownload = 0xe2c0;
constexpr char16_t cloudUpload = 0xe2c3;
constexpr char16_t phone = 0xe324;
constexpr char16_t cloudSync = 0xe2bd; // cloud_queue
constexpr char16_t verified = 0xe8e8;
constexpr char16_t add = 0xe145;
constexpr char16_t addCircle = 0xe148;
constexpr char16_t addImage = 0xe439;
constexpr char16_t close = 0xe5cd;
constexpr char16_t brokenImage = 0xe3ad;
constexpr char16_t chevronForward = 0xe5cc;
constexpr char16_t chevronBack = 0xe5cb;
constexpr char16_t check = 0xe5ca;
constexpr char16_t checkCircle = 0xe86c;
constexpr char16_t ring = 0xe836; // radio_button_unchecked
} // namespace glyph

// A frame that runs an action when clicked with the left button; disabled frames do nothing.
class ClickableFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ClickableFrame(QWidget *parent = nullptr);
    std::function<void()> onClick;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false; // a release acts only after a press on this frame
};

// What a label shows, worked out each time the page is shown (the language, the page's values).
using Words = std::function<QString()>;
// A Kurdish text in the active language.
Words kurdish(const QString &text);
// A text shown as it stands.
Words shown(const QString &text);

// The elements keep their texts, states and theme colours current through live parts
// (screens/common/live_part): they are made once and shown anew in place.

// Icon tile, bold title over a small grey subtitle.
QWidget *settingsHeader(char16_t icon, const QString &kurdishTitle, const QString &kurdishSubtitle, QWidget *parent);
// A rounded bordered card; children go into the returned layout, full width.
QFrame *settingsPanel(QWidget *parent, QVBoxLayout **layout);
QFrame *infoBanner(char16_t icon, const QColor &color, const QString &kurdishTitle, const QString &kurdishText,
                   QWidget *parent);
QFrame *infoBanner(char16_t icon, const QColor &color, const Words &title, const Words &text, QWidget *parent);
// The badge is Kurdish (or a code) and translated.
QFrame *statusRow(char16_t icon, const QColor &color, const Words &title, const Words &subtitle, const QString &badge,
                  QWidget *parent);
ClickableFrame *actionTile(char16_t icon, const QColor &color, const QString &kurdishTitle,
                           const QString &kurdishSubtitle, std::function<void()> action, QWidget *parent);
QFrame *divider(QWidget *parent);

// The owner card at the top of the page, from the business name, owner name and logo.
QFrame *ownerHero(const Words &businessName, const Words &ownerName, const std::function<QString()> &logoData,
                  QWidget *parent);

// The chosen quick-expense wallet: icon, name, "kind • available balance", balance and currency.
QFrame *quickExpenseWalletCard(const WalletAccount &wallet, double balance, const QString &currency,
                               QWidget *parent);

// One tile for each available language, the selected one marked; a tap calls onSelect with its code.
QWidget *languageSelector(const std::function<QString()> &selected, const std::function<void(const QString &)> &onSelect,
                          QWidget *parent);
// Light and dark, side by side; a tap calls onSelect with "light" or "dark".
QWidget *appearanceSelector(const std::function<QString()> &selected, const std::function<void(const QString &)> &onSelect,
                            QWidget *parent);

// The figures of the returns and credit-note panel, from the application state.
struct CreditNoteSummary
{
    int activeCount = 0;
    double returnedTotal = 0;
    int archiveCount = 0;
};
CreditNoteSummary creditNoteSummary(const AppState &state);
// The panel itself; its figures, title and subtitle follow the state and the application language.
QFrame *creditNoteSettingsPanel(const AppState &state, QWidget *parent);
QString creditNoteTitle(const CreditNoteSummary &summary, const QString &language);
QString creditNoteSubtitle(const CreditNoteSummary &summary, const QString &currency, const QString &language);

} // namespace settings_panels
