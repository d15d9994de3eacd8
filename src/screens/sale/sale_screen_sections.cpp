/*
 * Builds the sections of the sale form, from the header down to the checkout button, out of what
 * m_form holds at that moment. A typical draw method empties its holder widget with emptied(),
 * fills the layout it gets back with new widgets, and connects them. Control then runs the other
 * way: a click changes m_form and redraw() brings the widgets back in line with it. Some parts
 * outlive a draw: the customer search field and its frame, the checkout button, and the product
 * rows as long as their signature stays the same. Handlers that hold a cart index rely on this
 * cycle, so a change to m_form has to be followed by a redraw.
 */
#include "screens/sale/sale_screen.h"

#include "state/app_state.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/sale/sale_sheets.h"
#include "screens/sale/sale_ui.h"
#include "widgets/busy_ring.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace {

// A dropdown drawn at an opacity of its own. A graphics effect would paint it into a pixmap whose
// painter reads left to right, and on a right-to-left page its entry then stands at the wrong end
// with its last word cut off.
class FadedComboBox : public QComboBox
{
public:
    // The opacity is fixed for the life of the widget, as there is no setter. drawWalletPicker()
    // makes a new box at each draw, which is how the fading follows the payment.
    FadedComboBox(qreal opacity, QWidget *parent) : QComboBox(parent), m_opacity(opacity) {}

protected:
    // Paints the frame and arrow first and the current entry over them, both through one painter
    // opened on the widget itself, so the opacity covers the two alike. The option has to be
    // filled by initStyleOption() first: it carries the text, the icon, the enabled state and the
    // layout direction to the style.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        painter.setOpacity(m_opacity);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    qreal m_opacity;
};

// Runs its action when the widget it watches is clicked, and keeps the click from its parent.
class ClickWatch : public QObject
{
public:
    // The watcher becomes a child of the widget it watches and is deleted with it, so a caller can
    // create one with new and keep no pointer.
    ClickWatch(QWidget *watched, std::function<void()> action) : QObject(watched), m_action(std::move(action))
    {
        watched->installEventFilter(this);
        watched->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The press is swallowed as well as the release. A plain widget would let an unhandled
        // press go up to its parent, and a row button underneath would then start a click of its
        // own. The second press of a double click arrives as its own event type, so it is named
        // here too.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *release = static_cast<QMouseEvent *>(event);
            // Only a left release inside the widget counts, so a press that is dragged off the
            // widget and let go there does nothing. The release is swallowed in either case. A
            // double click brings two releases and so runs the action twice.
            if (release->button() == Qt::LeftButton && static_cast<QWidget *>(watched)->rect().contains(release->position().toPoint()))
                m_action();
            return true;
        }
        // Other events, such as painting and resizing, go on to the watched widget untouched.
        return false;
    }

private:
    // Runs inside the handling of the release event. What it needs has to be captured by value,
    // because it may be called long after the code that set it up has returned.
    std::function<void()> m_action;
};

} // namespace

// The sections of the sale screen, each drawn afresh from the form at every redraw.

using namespace sale_ui;

// Shows the title with the line count and total, then the report and clear buttons. The buttons'
// enabled state is worked out here, so it is as fresh as the last draw.
void SaleScreen::drawHeader()
{
    QVBoxLayout *layout = emptied(m_header);
    auto *frame = framed(m_header, kGold, 18);
    auto *row = new QHBoxLayout(frame);
    row->addWidget(icons::label(icons::glyph::pointOfSale, kGold, 28, frame));
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(tr_(QStringLiteral("فرۆشتن و دروستکردنی وەسڵ")), frame, 14, true));
    auto *summary = label(QString::number(m_form.cart.size()) + QLatin1Char(' ') + tr_(QStringLiteral("کاڵا")) + QStringLiteral("  •  ")
                              + m_form.moneyText(m_form.total()),
                          frame, 9, false, kGrey);
    summary->setObjectName(QStringLiteral("headerSummary"));
    titles->addWidget(summary);
    row->addLayout(titles, 1);
    auto *report = iconButton(glyph::pdf, kGold, tr_(QStringLiteral("کشف حسابی فرۆشتن / PDF")), "salesReportButton", frame);
    // openSalesReport may be unset. The button is then greyed out, and the handler tests it again
    // because it can change between this draw and the click.
    report->setEnabled(bool(openSalesReport));
    connect(report, &QPushButton::clicked, this, [this] {
        if (openSalesReport)
            openSalesReport(this, m_state);
    });
    row->addWidget(report);
    // m_clear is set anew at each draw, so it points at the newest button. A pointer to it should
    // not be kept elsewhere across a redraw.
    m_clear = iconButton(glyph::clearAll, kRed, tr_(QStringLiteral("پاککردنەوەی وەسڵ")), "clearCartButton", frame);
    m_clear->setEnabled(!m_form.cart.isEmpty());
    connect(m_clear, &QPushButton::clicked, this, [this] { clearCart(); });
    row->addWidget(m_clear);
    layout->addWidget(frame);
}

// Drops the cart lines at once, with no question asked. The customer, the payment method and the
// other choices in the form are not touched here.
void SaleScreen::clearCart()
{
    m_form.cart.clear();
    redraw();
}

// Offers one button for each currency that the language trades in, marks the invoice's own, and
// puts the live rate below them. A currency without a usable rate is still shown, but disabled.
void SaleScreen::drawCurrencySelector()
{
    QVBoxLayout *layout = emptied(m_currency);
    const QString lang = m_form.env.language;
    auto *frame = framed(m_currency);
    auto *column = new QVBoxLayout(frame);
    auto *heading = new QHBoxLayout;
    heading->addWidget(icons::label(glyph::exchange, kGold, 20, frame));
    heading->addWidget(label(tr_(QStringLiteral("دراوی وەسڵ")), frame, 10, true), 1);
    heading->addWidget(label(format::localizedCurrencyPairLabel(lang), frame, 8, false, kGrey, false));
    column->addLayout(heading);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const QStringList codes = format::commercialCurrenciesForLanguage(lang);
    for (const QString &code : codes) {
        // The code in bold, then the currency's native label; a label that is the code itself
        // shows once.
        const QString name = format::currencyNativeLabel(code, lang);
        auto *button = new QPushButton(frame);
        button->setObjectName(QStringLiteral("currencyButton_") + code);
        // The button has no text of its own, since its words are labels laid inside it. Without
        // this name a screen reader would have nothing to read. Where label and code are the same,
        // the code is given once.
        button->setAccessibleName(name == code ? code : code + QLatin1Char(' ') + name);
        auto *texts = new QHBoxLayout(button);
        texts->setContentsMargins(8, 8, 8, 8);
        texts->setSpacing(6);
        texts->addStretch(1);
        auto *codeText = latinLabel(code, button, 10, true);
        codeText->setObjectName(QStringLiteral("currencyCode"));
        // The labels lie on top of the button and would take the click themselves. Letting the
        // mouse through makes the whole face of the button clickable.
        codeText->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(codeText);
        if (name != code) {
            auto *nameText = label(name, button, 9.5, false, {}, false);
            nameText->setObjectName(QStringLiteral("currencyName"));
            nameText->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(nameText);
        }
        texts->addStretch(1);
        // A button's own size hint knows nothing of the words laid inside it: it is as tall as they
        // are in the page's face, margins included.
        button->setMinimumHeight(texts->sizeHint().height());
        const bool chosen = code == m_form.invoiceCurrency;
        button->setProperty("chosen", chosen);
        // A rate of zero or less means the currency can't be converted, so it can't be picked.
        // This uses the rates of the last draw; _changeInvoiceCurrency() refreshes them and may
        // still refuse.
        button->setEnabled(format::baseRateForCurrency(code, m_form.env.tomanPerUsd, m_form.env.usdRate) > 0);
        button->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: rgba(216,163,62,40); color: palette(text); border: 2px solid %1;"
                                                      " border-radius: 10px; padding: 0px; }")
                                           .arg(kGold.name())
                                     : QStringLiteral("QPushButton { background: transparent; color: palette(text); border: 1px solid rgba(124,135,153,110);"
                                                      " border-radius: 10px; padding: 0px; }"));
        // The code is captured by value because the loop's reference is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this, [this, code] { _changeInvoiceCurrency(code); });
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    // The rate line warns when the first currency of the list has no rate. An empty list counts as
    // having none, and the isEmpty() test must stand first because first() may not be called on an
    // empty list.
    const bool firstHasRate = !codes.isEmpty() && format::baseRateForCurrency(codes.first(), m_form.env.tomanPerUsd, m_form.env.usdRate) > 0;
    auto *rate = label(format::localizedLiveExchangeRate(lang, m_form.env.tomanPerUsd, m_form.env.usdRate), frame, 8, false,
                       firstHasRate ? kGrey : kOrange);
    rate->setObjectName(QStringLiteral("liveRate"));
    rate->setProperty("warn", !firstHasRate);
    column->addWidget(rate);
    layout->addWidget(frame);
}

// Refreshes the environment before asking the form, so the answer rests on the settings as they
// are now and not as they were when the buttons were drawn.
void SaleScreen::_changeInvoiceCurrency(const QString &code)
{
    refreshEnvironment();
    // Without a rate the user gets a message naming the missing pair, and the method leaves before
    // redraw(). Any other result is taken as done and drawn.
    if (m_form._changeInvoiceCurrency(code) == SaleScreenState::CurrencyChange::noRate) {
        const QString toman = format::currencyCompactLabel(QStringLiteral("TOMAN"));
        const QString usd = format::currencyCompactLabel(QStringLiteral("USD"));
        const QString middle = toman + QStringLiteral(" / ") + usd;
        showMessage(pick(QStringLiteral("نرخی ") + middle + QStringLiteral(" لە ڕێکخستنەکان دیاری بکە پێش بەکارهێنانی تومان."),
                         QStringLiteral("حدد سعر ") + middle + QStringLiteral(" في الإعدادات قبل استخدام التومان."),
                         QStringLiteral("پیش از استفاده از تومان، نرخ ") + middle + QStringLiteral(" را در تنظیمات وارد کنید."),
                         QStringLiteral("Set the ") + middle + QStringLiteral(" rate in Settings before using TOMAN.")));
        return;
    }
    redraw();
}

// Chooses the language the document is written in. The choice is handed to the form through
// pickDocumentLanguage(), and the language of the interface is not changed here.
void SaleScreen::drawLanguageSelector()
{
    QVBoxLayout *layout = emptied(m_language);
    auto *frame = framed(m_language, kGold, 12);
    auto *row = new QHBoxLayout(frame);
    row->addWidget(icons::label(glyph::language, kGold, 20, frame));
    auto *choice = new QComboBox(frame);
    choice->setObjectName(QStringLiteral("invoiceLanguageChoice"));
    QStringList codes = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en")};
    // Turkish joins the four fixed languages only when it is available, so the list has four or
    // five entries.
    if (ZeltoI18n::isLanguageAvailable(QStringLiteral("tr")))
        codes.append(QStringLiteral("tr"));
    // The entry shows a title but carries the language code as its data. Selection and handler
    // both go by the code, so titles can change freely.
    for (const QString &code : codes)
        choice->addItem(ZeltoI18n::documentLanguageTitle(code), code);
    // Set before the signal is connected, since otherwise this first selection would run the
    // handler and cause another redraw. A code that isn't in the list gives -1 and leaves the box
    // without a selection.
    choice->setCurrentIndex(choice->findData(invoice_language::code(m_form.invoiceLanguage)));
    connect(choice, &QComboBox::currentIndexChanged, this, [this, choice](int index) {
        m_form.pickDocumentLanguage(invoice_language::fromCode(choice->itemData(index).toString()));
        // The redraw waits for the event loop, because it empties the holder of the very box that
        // is still sending this signal. Tying the timer to this drops the call if the screen is
        // gone by then.
        QTimer::singleShot(0, this, [this] { redraw(); });
    });
    row->addWidget(choice, 1);
    layout->addWidget(frame);
}

// Makes the given customer the one of the sale; no value means a cash sale.
void SaleScreen::selectCustomer(const std::optional<Customer> &customer)
{
    m_form.setStatePickedValue(customer);
    // Noted before redraw(), so that drawCustomerCard() finds the shown and the chosen id equal
    // and leaves the search text alone. A customer without an id is noted as no value, the same as
    // a cash sale.
    m_shownCustomerId = customer ? customer->id : std::nullopt;
    redraw();
}

// Updates the card in place and rebuilds just the results panel below it. The search field has to
// survive the draw, or the user would lose focus and cursor while typing.
void SaleScreen::drawCustomerCard()
{
    const std::optional<Customer> &chosen = m_form.selectedCustomer;
    const std::optional<qint64> chosenId = chosen ? chosen->id : std::nullopt;
    // The field is rewritten when the form's customer has changed by another way than
    // selectCustomer(), but not while the user is in it. In that case m_shownCustomerId keeps its
    // old value, so a later draw without focus catches up.
    if (chosenId != m_shownCustomerId && !m_customerSearch->hasFocus()) {
        // With the field's signals blocked, this text is not taken for typing. Nothing that
        // listens for text changes runs either, which is why the clear action's visibility is set
        // by hand just below.
        const QSignalBlocker blocker(m_customerSearch);
        m_customerSearch->setText(chosen ? chosen->name : QString());
        for (QAction *action : m_customerSearch->actions()) {
            if (action->objectName() == QLatin1String("clearCustomerAction"))
                action->setVisible(!m_customerSearch->text().isEmpty());
        }
        m_shownCustomerId = chosenId;
    }
    // The frame was made elsewhere and is found by its name; without it the draw simply goes on.
    // The style names the frame too, so the border doesn't spread to the frames inside it. Purple
    // marks a chosen customer, gold a cash sale.
    if (auto *frame = m_customerCard->findChild<QFrame *>(QStringLiteral("customerFrame"))) {
        const QColor border = chosen ? kPurple : kGold;
        frame->setStyleSheet(QStringLiteral("QFrame#customerFrame { border: 1px solid %1; border-radius: 16px; background: %2; }")
                                 .arg(border.name(), dark() ? QStringLiteral("#0B141D") : QStringLiteral("#FFFFFF")));
    }
    // Three cases: a hint when no customer is chosen, the phone number when there is one, and
    // otherwise a plain note that a customer is selected. The phone is copied into its function
    // because chosen refers to form state that can change or be cleared later.
    if (!chosen)
        m_customerSubtitle->setProducer([] { return tr_(QStringLiteral("فرۆشتنی نەقدی یان دەست بە نووسینی ناوی کڕیار بکە")); });
    else if (!chosen->phone.isEmpty())
        m_customerSubtitle->setProducer([phone = chosen->phone] { return phone; });
    else
        m_customerSubtitle->setProducer([] {
            return pick(QStringLiteral("کڕیار دیاری کراوە"), QStringLiteral("تم اختيار العميل"), QStringLiteral("مشتری انتخاب شد"),
                        QStringLiteral("Customer selected"), QStringLiteral("Müşteri seçildi"));
        });

    // The old panel is cleared before the test below, so returning early is also what closes the
    // results.
    QVBoxLayout *layout = emptied(m_customerResults);
    const QString text = m_customerSearch->text();
    const QList<Customer> &customers = m_state.customers;
    // A blank search still opens the panel when there are customers to list, and typed text opens
    // it even when there are none. With neither there is nothing worth showing.
    if (!m_resultsOpen || (text.trimmed().isEmpty() && customers.isEmpty()))
        return;
    auto *panel = framed(m_customerResults, kGrey, 12);
    panel->setObjectName(QStringLiteral("customerResultsPanel"));
    auto *column = new QVBoxLayout(panel);
    // Makes one row of the panel for either kind: with a customer it has an avatar and perhaps a
    // phone number, without one it is the cash row with a money icon. The click handler keeps its
    // own copy of the customer, so it doesn't depend on the list it was made from.
    const auto row = [this, panel](const QString &name, const std::optional<Customer> &customer, bool checked,
                                   const QString &objectName) {
        auto *button = new QPushButton(panel);
        button->setObjectName(objectName);
        button->setFlat(true);
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(8, 4, 8, 4);
        if (customer) {
            // An empty name would leave the avatar blank, so it shows a question mark.
            const QString initial = customer->name.isEmpty() ? QStringLiteral("?") : customer->name.left(1);
            // A small round avatar with the first character.
            auto *avatar = label(initial, button, 9, true, kPurple, false);
            avatar->setObjectName(QStringLiteral("customerAvatar"));
            // The corner radius of 14 in the style below is half of this size, which turns the
            // square into a circle. The two numbers have to change together.
            avatar->setFixedSize(28, 28);
            avatar->setAlignment(Qt::AlignCenter);
            avatar->setStyleSheet(avatar->styleSheet() + QStringLiteral(" background: rgba(%1,%2,%3,36); border-radius: 14px;")
                                                             .arg(kPurple.red())
                                                             .arg(kPurple.green())
                                                             .arg(kPurple.blue()));
            line->addWidget(avatar);
        } else {
            line->addWidget(icons::label(glyph::money, kGreen, 18, button));
        }
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(name, button, 10, true, {}, false));
        if (customer && !customer->phone.isEmpty())
            texts->addWidget(latinLabel(customer->phone, button, 8, false, kGrey));
        line->addLayout(texts, 1);
        if (checked)
            line->addWidget(icons::label(icons::glyph::checkCircle, customer ? kPurple : kGreen, 18, button));
        // Clicks have to reach the button beneath its labels. This stands after the last label is
        // added, as findChildren() sees only what exists at that moment.
        for (QWidget *child : button->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The labels inside don't count in the button's own size hint, so the height is given
        // here: 52 for a name over a phone number, 40 for a single line.
        button->setMinimumHeight(customer && !customer->phone.isEmpty() ? 52 : 40);
        connect(button, &QPushButton::clicked, this, [this, customer] {
            {
                // Keeps the chosen name from being taken as a new search. The block ends with the
                // inner braces, before the focus and the form are changed.
                const QSignalBlocker blocker(m_customerSearch);
                m_customerSearch->setText(customer ? customer->name : QString());
                m_customerSearch->setCursorPosition(m_customerSearch->text().size());
            }
            for (QAction *action : m_customerSearch->actions()) {
                if (action->objectName() == QLatin1String("clearCustomerAction"))
                    action->setVisible(!m_customerSearch->text().isEmpty());
            }
            // Has to be false before selectCustomer(), whose redraw would otherwise build the
            // panel open again.
            m_resultsOpen = false;
            m_customerSearch->clearFocus();
            selectCustomer(customer);
        });
        return button;
    };
    // The cash row stands first whatever has been typed, so there is a way back to a cash sale
    // even when the search finds nobody.
    column->addWidget(row(tr_(QStringLiteral("Cash Customer • کڕیاری نەقدی")), std::nullopt, !m_form.selectedCustomer, QStringLiteral("cashCustomerRow")));
    const QList<Customer> matches = sale_rules::matchCustomers(customers, text);
    // Takes its parent as an argument because it is used both inside the scrolled list and on the
    // panel above it.
    const auto divider = [](QWidget *parent, const char *name) {
        auto *line = new QFrame(parent);
        line->setObjectName(QString::fromLatin1(name));
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: rgba(124,135,153,60);"));
        return line;
    };
    auto *list = new QWidget(panel);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    for (const Customer &customer : matches) {
        // A line goes before each row but the first, so three matches give row, line, row, line,
        // row, with none at the ends.
        if (listLayout->count() > 0)
            listLayout->addWidget(divider(list, "customerDivider"));
        // The middle test matters: two missing ids compare as equal, and without it a chosen
        // customer that has no id would tick each row that has none.
        const bool checked = chosen && chosen->id && chosen->id == customer.id;
        // A customer without an id gets the object name customerRow_0.
        listLayout->addWidget(row(customer.name, customer, checked, QStringLiteral("customerRow_%1").arg(customer.id.value_or(0))));
    }
    if (!matches.isEmpty()) {
        column->addWidget(divider(panel, "cashDivider"));
        auto *scroll = new QScrollArea(panel);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // From here the scroll area owns the list. It grows with its rows up to 290 pixels and
        // scrolls beyond that.
        scroll->setWidget(list);
        scroll->setMaximumHeight(290);
        column->addWidget(scroll);
    } else {
        // The list already belongs to the panel but is in no layout, so left alone it would lie as
        // a loose empty widget at the panel's corner. The message that nothing was found is shown
        // only if something was typed.
        delete list;
        if (!text.trimmed().isEmpty())
            column->addWidget(label(tr_(QStringLiteral("هیچ کڕیارێک بەم ناوە نەدۆزرایەوە")), panel, 9, false, kGrey));
    }
    layout->addWidget(panel);
}

// Shows three figures side by side: the number of items with their subtotal, the payment method,
// and what is still owed.
void SaleScreen::drawStatusStrip()
{
    QVBoxLayout *layout = emptied(m_strip);
    auto *frame = framed(m_strip, kGrey, 14);
    auto *row = new QHBoxLayout(frame);
    // Adds one figure, an icon with a small title over a bold value. The name is the stem of two
    // object names: stripItems gives stripItemsLabel and stripItemsValue. With end set, the texts
    // align to the trailing edge and the box takes up the spare width.
    const auto metric = [frame, row](char16_t icon, const QString &labelText, const QString &value, const QColor &color, bool end,
                                     const char *name) {
        auto *box = new QWidget(frame);
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(icons::label(icon, color, 20, box));
        auto *texts = new QVBoxLayout;
        auto *title = label(labelText, box, 8, false, kGrey, false);
        title->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        auto *shown = label(value, box, 10, true, color, false);
        shown->setObjectName(QString::fromLatin1(name) + QStringLiteral("Value"));
        if (end) {
            title->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            shown->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        }
        texts->addWidget(title);
        texts->addWidget(shown);
        line->addLayout(texts, 1);
        row->addWidget(box, end ? 1 : 0);
    };
    const auto divider = [frame, row] {
        auto *line = new QFrame(frame);
        line->setFrameShape(QFrame::VLine);
        line->setStyleSheet(QStringLiteral("color: rgba(124,135,153,80);"));
        row->addWidget(line);
    };
    metric(icons::glyph::shoppingBag, QString::number(m_form.cart.size()) + QLatin1Char(' ') + tr_(QStringLiteral("کاڵا")),
           m_form.moneyText(m_form.subtotal()), kBlue, false, "stripItems");
    divider();
    metric(icons::glyph::wallet, tr_(QStringLiteral("پارەدان")), ZeltoStoredWords::text(m_form.paymentMethod), kPurple, false, "stripMethod");
    divider();
    // An amount still due is shown in orange; zero or less reads as fully paid in green. Both use
    // the name stripStatus, so a lookup finds whichever is there.
    if (m_form.due() > 0)
        metric(glyph::pendingTask, tr_(QStringLiteral("ماوە")), m_form.moneyText(m_form.due()), kOrange, true, "stripStatus");
    else
        metric(icons::glyph::verified, tr_(QStringLiteral("دۆخ")), tr_(QStringLiteral("تەواو پارەدراوە")), kGreen, true, "stripStatus");
    layout->addWidget(frame);
}

// Shows customer, items and payment as three steps with a tick on those that are done, and a
// closing word on the payment.
void SaleScreen::drawProgress()
{
    QVBoxLayout *layout = emptied(m_progress);
    auto *frame = framed(m_progress, kGrey, 14);
    auto *row = new QHBoxLayout(frame);
    // The total must be above zero, or an empty invoice would count as paid, since 0 paid covers a
    // total of 0. With a total of 100, a payment of 100 or more is done and 99 is not.
    const bool paymentDone = m_form.total() > 0 && m_form.paid() >= m_form.total();
    // The steps are judged apart from one another, so a later one can be ticked before an earlier
    // one. In a cash sale the customer step stays grey, as it asks for a selected customer.
    const struct
    {
        const char *name;
        QString label;
        char16_t icon;
        bool done;
    } steps[] = {
        {"customer", tr_(QStringLiteral("کڕیار")), icons::glyph::person, m_form.selectedCustomer.has_value()},
        {"items", tr_(QStringLiteral("کاڵا")), glyph::box, !m_form.cart.isEmpty()},
        {"payment", tr_(QStringLiteral("پارەدان")), glyph::money, paymentDone},
    };
    bool first = true;
    for (const auto &step : steps) {
        // The connector belongs to the step after it, so three steps get two connectors and the
        // row neither starts nor ends with one.
        if (!first) {
            auto *connector = new QFrame(frame);
            connector->setFixedSize(18, 2);
            connector->setStyleSheet(QStringLiteral("background: rgba(124,135,153,110);"));
            row->addWidget(connector);
        }
        first = false;
        auto *box = new QWidget(frame);
        box->setObjectName(QStringLiteral("progressStep_") + QString::fromLatin1(step.name));
        box->setProperty("done", step.done);
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        const QColor color = step.done ? kGreen : kGrey;
        line->addWidget(icons::label(step.done ? icons::glyph::checkCircle : step.icon, color, 18, box));
        line->addWidget(label(step.label, box, 9, step.done, color, false));
        row->addWidget(box);
    }
    row->addStretch(1);
    // This word follows the payment alone; the customer and items steps have no say in it.
    auto *status = label(paymentDone ? tr_(QStringLiteral("تەواو")) : tr_(QStringLiteral("ئامادەیە")), frame, 9, true,
                         paymentDone ? kGreen : kGold, false);
    status->setObjectName(QStringLiteral("progressStatus"));
    row->addWidget(status);
    layout->addWidget(frame);
}

// Draws the product groups as a row of chips in a strip that scrolls sideways, with a caption
// above. The chips are 34 high and the strip 40, so the vertical scroll bar is switched off.
void SaleScreen::drawGroups()
{
    QVBoxLayout *layout = emptied(m_groups);
    auto *caption = new QHBoxLayout;
    caption->addWidget(label(tr_(QStringLiteral("گرووپی کاڵا بۆ ئەم وەسڵە")), m_groups, 8.5, true, kGrey), 1);
    caption->addWidget(label(tr_(QStringLiteral("فلتەری خێرا")), m_groups, 8, false, kGold, false));
    auto *captionBox = new QWidget(m_groups);
    captionBox->setLayout(caption);
    caption->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(captionBox);
    auto *strip = new QScrollArea(m_groups);
    strip->setFixedHeight(40);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *chips = new QWidget;
    auto *row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    // The entry for all groups is put in front, which gives it index 0. That index decides below
    // how a chip is worded: the first goes through tr_(), the groups' own names through the stored
    // words.
    QStringList names = {SaleScreenState::kAllGroups};
    names += SaleScreenState::groupNames(m_state.products);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        // Compared by the raw name and not by the words on the chip, so the selection holds when
        // the interface language changes.
        const bool selected = name == m_form.selectedGroup;
        auto *chip = new QPushButton(i == 0 ? tr_(name) : ZeltoStoredWords::text(name), chips);
        chip->setObjectName(QStringLiteral("groupChip_%1").arg(i));
        chip->setProperty("group", name);
        chip->setFixedHeight(34);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: #111; border-radius: 12px; padding: 4px 12px; font-weight: bold; }")
                                           .arg(kOrange.name())
                                     : QStringLiteral("QPushButton { border: 1px solid rgba(124,135,153,110); border-radius: 12px; padding: 4px 12px; }"));
        // Stores the raw name, the same form that the comparison above expects. Storing the shown
        // text would leave no chip selected in another language.
        connect(chip, &QPushButton::clicked, this, [this, name] {
            m_form.selectedGroup = name;
            redraw();
        });
        row->addWidget(chip);
    }
    row->addStretch(1);
    strip->setWidget(chips);
    layout->addWidget(strip);
}

// Rebuilds the product rows, unless nothing that the signature covers has changed. Skipping spares
// the work and keeps both the scroll position and the pages already built. With force the rows are
// made again regardless.
void SaleScreen::drawProductList(bool force)
{
    const QList<Product> listed = m_form.filteredProducts(m_state.products);
    // Holds the currency, rate and language, then id, stock, price and name of each listed
    // product. For a rate of 1 and one product Tea with id 5, stock 3 and price 20 it reads
    // USD|1|ku|5:3:20Tea. Seventeen digits tell any two different doubles apart, so a tiny change
    // of rate still shows. Other things a row displays, such as the photo or the description, are
    // not in it; when just those change, the rows need force.
    QString signature = m_form.invoiceCurrency + QLatin1Char('|') + QString::number(m_form.conversionRate(), 'g', 17)
                        + QLatin1Char('|') + ZeltoI18n::language();
    for (const Product &product : listed)
        signature += QLatin1Char('|') + QString::number(product.id.value_or(-1)) + QLatin1Char(':')
                     + QString::number(product.stock, 'g', 17) + QLatin1Char(':') + QString::number(product.salePrice, 'g', 17)
                     + product.name;
    if (!force && signature == m_productSignature)
        return;
    m_productSignature = signature;
    // Later pages are built from this copy. They therefore continue the same list the first page
    // came from, even if the products in m_state have changed since.
    m_listedProducts = listed;
    QVBoxLayout *layout = emptied(m_productBox);
    // The old widgets are on their way out after emptied(), so these are reset before anything can
    // use them. For an empty list the two pointers stay null, which tells appendProductRows() that
    // there is nothing to fill.
    m_productScroll = nullptr;
    m_productRows = nullptr;
    m_builtRows = 0;
    if (listed.isEmpty()) {
        auto *empty = new QWidget(m_productBox);
        empty->setObjectName(QStringLiteral("productsEmpty"));
        empty->setMinimumHeight(120);
        auto *column = new QVBoxLayout(empty);
        column->addWidget(icons::label(icons::glyph::searchOff, kGrey, 30, empty), 0, Qt::AlignHCenter);
        column->addWidget(emptyText(tr_(QStringLiteral("هیچ کاڵایەک نەدۆزرایەوە")), empty));
        layout->addWidget(empty);
        return;
    }
    const int n = int(std::min<qsizetype>(listed.size(), 7));
    // Room for up to seven rows of 70 pixels and the one-pixel lines between them. Three rows give
    // 3 * 70 + 2 = 212 and seven give 496, the upper bound. A single row would be 70 and is raised
    // to 80.
    const int height = std::clamp(n * 70 + (n - 1), 80, 496);
    m_productScroll = new QScrollArea(m_productBox);
    m_productScroll->setObjectName(QStringLiteral("productScroll"));
    m_productScroll->setFixedHeight(height);
    m_productScroll->setFrameShape(QFrame::NoFrame);
    m_productScroll->setWidgetResizable(true);
    // More than seven products don't fit into that height, so the scroll bar stays visible to show
    // that the list goes on.
    m_productScroll->setVerticalScrollBarPolicy(listed.size() > 7 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    auto *rows = new QWidget;
    m_productRows = new QVBoxLayout(rows);
    m_productRows->setContentsMargins(0, 0, 0, 0);
    m_productRows->setSpacing(0);
    // The stretch stays last and pushes the rows to the top. Rows are inserted before it, at
    // count() - 1; a row added after it would end up at the bottom.
    m_productRows->addStretch(1);
    m_productScroll->setWidget(rows);
    // Rows are made as they scroll into view, a page at a time.
    connect(m_productScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Asks for more once the view is within 140 pixels of the end, the height of two rows.
        // With a maximum of 1000 that starts at 860. The pointer is tested because a redraw that
        // finds no products sets it to null.
        if (m_productScroll && value >= m_productScroll->verticalScrollBar()->maximum() - 140)
            appendProductRows(m_builtRows + 30);
    });
    layout->addWidget(m_productScroll);
    // Thirty rows are well over the seven that fit, so a longer list can be scrolled from the
    // start, and the scrolling brings in the next page.
    appendProductRows(30);
}

// Builds rows until upTo of them exist. The argument is a total and not a number of rows to add,
// so asking twice for the same total does nothing the second time.
void SaleScreen::appendProductRows(int upTo)
{
    if (!m_productRows)
        return;
    // Capped at the length of the list. With 45 products the first call builds 30 rows, the next
    // asks for 60 and stops at 45, and further calls add nothing.
    const int end = int(std::min<qsizetype>(upTo, m_listedProducts.size()));
    QWidget *parent = m_productRows->parentWidget();
    for (int i = m_builtRows; i < end; ++i) {
        // A copy, because the handlers below keep it and m_listedProducts may be replaced before
        // they run.
        const Product product = m_listedProducts.at(i);
        const bool inStock = product.stock > 0;
        const QString id = QString::number(product.id.value_or(-1));
        // Tested against the first product and not the first row of this page, so row 30, which
        // opens the second page, gets its line too.
        if (i > 0) {
            auto *divider = new QFrame(parent);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: rgba(124,135,153,60); margin-left: 70px; margin-right: 10px;"));
            m_productRows->insertWidget(m_productRows->count() - 1, divider);
        }
        auto *row = new QPushButton(parent);
        row->setObjectName(QStringLiteral("productRow_") + id);
        row->setFlat(true);
        // drawProductList() counts on 70 pixels a row and 1 a line when it works out the height of
        // the list. Change them together.
        row->setFixedHeight(70);
        row->setProperty("inStock", inStock);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(6, 6, 6, 6);
        const QColor frameColor = inStock ? kOrange : kRed;
        auto *photo = sale_sheets::productPhoto(product.imagePath, frameColor, true, 52, 18, row);
        photo->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 10px;").arg(frameColor.name()));
        line->addWidget(photo);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *first = new QHBoxLayout;
        auto *name = label(product.name, row, 10, true, {}, false);
        first->addWidget(name, 1);
        auto *badge = inStock ? label(format::money(product.stock) + QLatin1Char(' ') + tr_(product.unitLabel), row, 8, true, kGreen, false)
                              : label(tr_(QStringLiteral("ناماوە")), row, 8, true, kRed, false);
        badge->setObjectName(QStringLiteral("stockBadge"));
        first->addWidget(badge);
        texts->addLayout(first);
        // Joins the groups, a bullet and the sku: the groups Tea and Hot with the sku A1 give Tea
        // • Hot • A1. A product without groups shows its sku alone, with no bullet in front.
        QStringList second;
        const QStringList groups = product.allGroups();
        if (!groups.isEmpty())
        {
            QStringList shownGroups;
            for (const QString &group : groups)
                shownGroups << ZeltoStoredWords::text(group);
            second << shownGroups.join(QStringLiteral(" • ")) << QStringLiteral("•");
        }
        second << product.sku;
        texts->addWidget(label(second.join(QLatin1Char(' ')), row, 8, false, kGrey, false));
        if (!product.description.trimmed().isEmpty())
            texts->addWidget(label(product.description.trimmed(), row, 8, false, kGrey, false));
        line->addLayout(texts, 1);
        // This layout hides the row limit of the same name for the rest of the loop body. After
        // the loop, end is the number again.
        auto *end = new QVBoxLayout;
        auto *price = label(m_form.moneyText(product.salePrice), row, 9, true, inStock ? kOrange : kGrey, false);
        price->setObjectName(QStringLiteral("productPrice"));
        price->setMaximumWidth(126);
        end->addWidget(price, 0, Qt::AlignTrailing);
        auto *actions = new QHBoxLayout;
        auto *zoom = iconButton(glyph::zoom, kGrey, QString(), "productZoom", row);
        // Replaces the name given to iconButton() just before with one that holds the product's
        // id, so the zoom buttons can be told apart.
        zoom->setObjectName(QStringLiteral("productZoom_") + id);
        zoom->setFixedSize(26, 26);
        connect(zoom, &QPushButton::clicked, this, [this, product] { _previewProduct(product); });
        actions->addWidget(zoom);
        actions->addWidget(icons::label(inStock ? glyph::add : glyph::block, inStock ? kGreen : kRed, 20, row));
        end->addLayout(actions);
        line->addLayout(end);
        // The photo opens the preview like the zoom button; a tap elsewhere on the row adds.
        new ClickWatch(photo, [this, product] { _previewProduct(product); });
        // Labels and icons let the mouse through to the row. The zoom button and the photo are
        // left out, since their clicks open the preview; if they let it through, a click on them
        // would add the product instead.
        for (QWidget *child : row->findChildren<QWidget *>()) {
            if (child != zoom && child != photo)
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // Out of stock, the click is ignored but the row stays enabled, because disabling it would
        // also disable the photo and the zoom button inside. The stock is the one known when the
        // row was built; it is part of the signature, so a change in it leads to new rows.
        connect(row, &QPushButton::clicked, this, [this, product, inStock] {
            if (inStock)
                addProduct(product);
        });
        m_productRows->insertWidget(m_productRows->count() - 1, row);
    }
    // Taking the larger value keeps the count from falling when a smaller total is asked for,
    // which would make the next call build rows a second time.
    m_builtRows = std::max(m_builtRows, end);
}

// Draws the small total pill first and then a card for each cart line. The pill comes before the
// test for an empty cart, so it falls back to zero items too. Handlers on a card know their line
// by its index alone, which holds just until the cart changes order or length, so the cards have
// to be rebuilt after such a change.
void SaleScreen::drawCart()
{
    {
        // The number of lines and " ITEM" in tiny gold capitals over the total in bold.
        QVBoxLayout *pill = emptied(m_cartPill);
        auto *box = new QFrame(m_cartPill);
        box->setObjectName(QStringLiteral("cartPillBox"));
        box->setStyleSheet(QStringLiteral("QFrame#cartPillBox { background: rgba(216,163,62,30); border-radius: 12px; }"));
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(10, 4, 10, 4);
        lines->setSpacing(0);
        auto *count = latinLabel(QString::number(m_form.cart.size()) + QStringLiteral(" ITEM"), box, 6.5, true, kGold);
        count->setObjectName(QStringLiteral("cartPillCount"));
        count->setAlignment(Qt::AlignCenter);
        lines->addWidget(count);
        auto *total = label(m_form.moneyText(m_form.total()), box, 9.5, true, {}, false);
        total->setObjectName(QStringLiteral("cartPillTotal"));
        total->setAlignment(Qt::AlignCenter);
        lines->addWidget(total);
        pill->addWidget(box);
    }
    // Clearing the old cards here also serves the empty cart, which gets an icon and a hint
    // instead and returns.
    QVBoxLayout *layout = emptied(m_cart);
    if (m_form.cart.isEmpty()) {
        auto *empty = new QWidget(m_cart);
        empty->setObjectName(QStringLiteral("cartEmpty"));
        auto *column = new QVBoxLayout(empty);
        column->addWidget(icons::label(glyph::cart, kGrey, 30, empty), 0, Qt::AlignHCenter);
        column->addWidget(emptyText(tr_(QStringLiteral("بەرهەمێک زیاد بکە بۆ وەسڵ")), empty));
        layout->addWidget(empty);
        return;
    }
    const int count = int(m_form.cart.size());
    for (int i = 0; i < count; ++i) {
        const SaleItem line = m_form.cart.at(i);
        auto *frame = framed(m_cart, kGold, 14);
        frame->setObjectName(QStringLiteral("cartCard_%1").arg(i));
        auto *column = new QVBoxLayout(frame);
        auto *row = new QHBoxLayout;
        auto *photo = sale_sheets::productPhoto(line.product.imagePath, kGold, true, 42, 18, frame);
        row->addWidget(photo);
        auto *middle = new QVBoxLayout;
        // The owner's own name for the product: shown as typed, never through the catalogue.
        auto *name = new Text([shown = line.product.name] { return shown; }, frame);
        name->setElided(true);
        middle->addWidget(name);
        // An overridden price gives the chip a filled background, and further down adds the
        // catalogue price, struck out, so that both can be compared.
        const bool overridden = SaleScreenState::isPriceOverridden(line);
        auto *priceChip = new QPushButton(icons::icon(glyph::priceTag, kGold, 16),
                                          m_form.moneyText(line.unitPrice) + QStringLiteral("  ✎"), frame);
        priceChip->setObjectName(QStringLiteral("priceChip_%1").arg(i));
        priceChip->setProperty("overridden", overridden);
        priceChip->setStyleSheet(overridden ? QStringLiteral("QPushButton { background: rgba(243,155,50,45); border-radius: 8px; padding: 3px 8px; }")
                                            : QStringLiteral("QPushButton { border: 1px solid rgba(124,135,153,90); border-radius: 8px; padding: 3px 8px; }"));
        connect(priceChip, &QPushButton::clicked, this, [this, i] { _editItemPrice(i); });
        middle->addWidget(priceChip, 0, Qt::AlignLeading);
        if (overridden) {
            auto *base = label(tr_(QStringLiteral("سەرەکی:")) + QLatin1Char(' ') + m_form.moneyText(SaleScreenState::catalogueUnitPrice(line)),
                               frame, 8, false, kGrey, false);
            base->setObjectName(QStringLiteral("basePrice_%1").arg(i));
            QFont font = base->font();
            font.setStrikeOut(true);
            base->setFont(font);
            middle->addWidget(base);
        }
        auto *qtyRow = new QHBoxLayout;
        // Makes the minus and plus buttons. The highlighted form is filled gold with a dark icon;
        // here just the plus uses it.
        const auto qtyButton = [frame](char16_t icon, bool highlighted, const QString &name) {
            auto *button = new QPushButton(frame);
            button->setObjectName(name);
            icons::setButtonIcon(button, icon, highlighted ? QColor(0x11, 0x11, 0x11) : kGrey, 16);
            button->setFixedSize(27, 27);
            button->setStyleSheet(highlighted ? QStringLiteral("QPushButton { background: %1; border-radius: 6px; }").arg(kGold.name())
                                              : QStringLiteral("QPushButton { border: 1px solid rgba(124,135,153,110); border-radius: 6px; }"));
            return button;
        };
        auto *decrease = qtyButton(glyph::remove, false, QStringLiteral("decrease_%1").arg(i));
        connect(decrease, &QPushButton::clicked, this, [this, i] { changeQty(i, -1); });
        qtyRow->addWidget(decrease);
        auto *qtyChip = new QPushButton(format::isolateNumbers(format::money(line.qty) + QLatin1Char(' ')
                                                               + tr_(line.effectiveUnitLabel()))
                                            + QStringLiteral("  ✎"),
                                        frame);
        qtyChip->setObjectName(QStringLiteral("qtyChip_%1").arg(i));
        qtyChip->setToolTip(tr_(QStringLiteral("کلیک بکە بۆ نووسینی ژمارەی دڵخواز")));
        connect(qtyChip, &QPushButton::clicked, this, [this, i] { _editItemQuantity(i); });
        qtyRow->addWidget(qtyChip);
        auto *increase = qtyButton(glyph::add, true, QStringLiteral("increase_%1").arg(i));
        connect(increase, &QPushButton::clicked, this, [this, i] { changeQty(i, 1); });
        qtyRow->addWidget(increase);
        qtyRow->addStretch(1);
        middle->addLayout(qtyRow);
        row->addLayout(middle, 1);

        auto *order = new QVBoxLayout;
        auto *arrows = new QHBoxLayout;
        auto *upButton = iconButton(glyph::up, kGrey, tr_(QStringLiteral("بۆ سەرەوە")), "moveUp", frame);
        upButton->setObjectName(QStringLiteral("moveUp_%1").arg(i));
        // The first line can't go up and the last can't go down. With a single line both tests
        // fail, so both arrows are off; the two menu entries below follow the same tests.
        upButton->setEnabled(i > 0);
        // The swap changes which line this index stands for. The redraw gives the cards their new
        // numbers before the next click.
        connect(upButton, &QPushButton::clicked, this, [this, i] {
            m_form.moveLineUp(i);
            redraw();
        });
        auto *downButton = iconButton(glyph::down, kGrey, tr_(QStringLiteral("بۆ خوارەوە")), "moveDown", frame);
        downButton->setObjectName(QStringLiteral("moveDown_%1").arg(i));
        downButton->setEnabled(i + 1 < count);
        connect(downButton, &QPushButton::clicked, this, [this, i] {
            m_form.moveLineDown(i);
            redraw();
        });
        arrows->addWidget(upButton);
        arrows->addWidget(downButton);
        order->addLayout(arrows);
        auto *menuButton = new QToolButton(frame);
        menuButton->setObjectName(QStringLiteral("orderMenu_%1").arg(i));
        icons::setButtonIcon(menuButton, glyph::more, kGrey, 18);
        menuButton->setToolTip(tr_(QStringLiteral("ڕێکخستنی شوێنی کاڵا")));
        // The button has no action of its own, so a single click opens the menu straight away.
        menuButton->setPopupMode(QToolButton::InstantPopup);
        // setMenu() doesn't take ownership, so the menu is made a child of the button and is
        // deleted with it.
        auto *menu = new QMenu(menuButton);
        QAction *top = menu->addAction(tr_(QStringLiteral("بیبە بۆ یەکەم")));
        // A tag that stays the same in each language, so the entry can be recognised without its
        // translated text.
        top->setData(QStringLiteral("top"));
        top->setEnabled(i > 0);
        connect(top, &QAction::triggered, this, [this, i] {
            m_form.moveLineToTop(i);
            redraw();
        });
        QAction *bottom = menu->addAction(tr_(QStringLiteral("بیبە بۆ کۆتایی")));
        bottom->setData(QStringLiteral("bottom"));
        bottom->setEnabled(i + 1 < count);
        connect(bottom, &QAction::triggered, this, [this, i] {
            m_form.moveLineToEnd(i);
            redraw();
        });
        menuButton->setMenu(menu);
        order->addWidget(menuButton, 0, Qt::AlignHCenter);
        row->addLayout(order);

        auto *end = new QVBoxLayout;
        auto *removeButton = iconButton(glyph::trash, kRed, tr_(QStringLiteral("سڕینەوە")), "remove", frame);
        removeButton->setObjectName(QStringLiteral("remove_%1").arg(i));
        connect(removeButton, &QPushButton::clicked, this, [this, i] {
            m_form.removeLineAt(i);
            redraw();
        });
        end->addWidget(removeButton, 0, Qt::AlignTrailing);
        // Puts the amount and the currency code on two lines, which is why it isn't made with
        // moneyText(). Three pieces at 250 pass 750 to displayAmount().
        auto *lineTotal = label(format::money(m_form.displayAmount(line.unitPrice * line.qty)) + QLatin1Char('\n') + m_form.invoiceCurrency,
                                frame, 10, true, kOrange, false);
        lineTotal->setObjectName(QStringLiteral("lineTotal_%1").arg(i));
        lineTotal->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        end->addWidget(lineTotal);
        row->addLayout(end);
        column->addLayout(row);

        // Products with a warranty get a strip for their serial numbers; a click on it opens the
        // editor for this line.
        if (line.product.warrantyEnabled) {
            // A quantity can be a fraction while serial numbers are counted whole, so it is
            // rounded to the nearest unit, halves upward: 2.5 asks for 3.
            const qint64 units = std::llround(line.qty);
            // Green needs an exact match. Two serials for three units show 2/3 in orange, and so
            // would four for three.
            const bool complete = line.serialNumbers.size() == units;
            auto *strip = new QPushButton(frame);
            strip->setObjectName(QStringLiteral("serialStrip_%1").arg(i));
            const QColor tint = complete ? kGreen : kOrange;
            strip->setStyleSheet(QStringLiteral("QPushButton { background: rgba(%1,%2,%3,35); border-radius: 10px; text-align: left; }")
                                     .arg(tint.red())
                                     .arg(tint.green())
                                     .arg(tint.blue()));
            auto *stripRow = new QHBoxLayout(strip);
            stripRow->addWidget(icons::label(glyph::fingerprint, tint, 20, strip));
            auto *texts = new QVBoxLayout;
            texts->addWidget(label(tr_(QStringLiteral("سریاڵ و ضمانی ئەم کاڵایە")), strip, 9, true, {}, false));
            texts->addWidget(label(line.serialNumbers.isEmpty()
                                       ? tr_(QStringLiteral("ئارەزوومەندانە — کلیک بکە بۆ داخڵکردنی سریاڵ و چالاککردنی ضمان"))
                                       : line.serialNumbers.join(QStringLiteral("  •  ")),
                                   strip, 8, false, kGrey, false));
            stripRow->addLayout(texts, 1);
            auto *counter = latinLabel(QStringLiteral("%1/%2").arg(line.serialNumbers.size()).arg(units), strip, 9, true, tint);
            counter->setObjectName(QStringLiteral("serialCounter_%1").arg(i));
            stripRow->addWidget(counter);
            // The strip has no text of its own and its labels don't count in its size hint, so it
            // needs a set height to hold the two lines.
            strip->setMinimumHeight(52);
            for (QWidget *child : strip->findChildren<QWidget *>())
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
            connect(strip, &QPushButton::clicked, this, [this, i] { _editItemSerials(i); });
            column->addWidget(strip);
        }
        layout->addWidget(frame);
    }
}

// Shows the ways to pay as tiles of equal width and marks the one the form holds.
void SaleScreen::drawPaymentTiles()
{
    QVBoxLayout *layout = emptied(m_paymentTiles);
    layout->addWidget(label(tr_(QStringLiteral("ڕێگای پارەدان")), m_paymentTiles, 9, true, kGrey));
    auto *row = new QHBoxLayout;
    for (const PaymentOption &option : paymentOptions()) {
        // Goes by the stored value and not by the caption, which for cash changes with the
        // language.
        const bool chosen = option.value == m_form.paymentMethod;
        // The cash tile reads in the interface language; the card and wallet brands stand as written.
        const QString caption = option.value == QLatin1String("Cash") ? tr_(option.label) : option.label;
        auto *tile = new QPushButton(caption, m_paymentTiles);
        icons::setButtonIcon(tile, option.icon, chosen ? option.color : kGrey, 20);
        tile->setObjectName(QStringLiteral("paymentTile_") + option.value);
        tile->setProperty("chosen", chosen);
        tile->setMinimumHeight(44);
        tile->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: rgba(%1,%2,%3,40); color: palette(text); border: 2px solid %4; border-radius: 12px;"
                                                        " font-weight: bold; }")
                                         .arg(option.color.red())
                                         .arg(option.color.green())
                                         .arg(option.color.blue())
                                         .arg(option.color.name())
                                   : QStringLiteral("QPushButton { background: rgba(124,135,153,25); color: #7C8799; border: 1px solid rgba(124,135,153,70);"
                                                    " border-radius: 12px; }"));
        // Copied for the handler, since option refers to a list entry that needn't exist after the
        // loop.
        const QString value = option.value;
        connect(tile, &QPushButton::clicked, this, [this, value] {
            // The same value is read by drawStatusStrip() for its payment figure, so the redraw
            // changes the strip together with the tiles.
            m_form.paymentMethod = value;
            redraw();
        });
        row->addWidget(tile, 1);
    }
    layout->addLayout(row);
}

// Lets the user choose the wallet that receives the payment. The picker stays in its place when
// nothing has been paid, but faded and disabled, with a title and help that say why.
void SaleScreen::drawWalletPicker()
{
    QVBoxLayout *layout = emptied(m_wallet);
    // Decides the wording, the fading and whether the box can be used, so the three can't
    // disagree. Any paid amount above zero is enough, even a part payment.
    const bool received = m_form.paid() > 0;
    auto *box = new QWidget(m_wallet);
    box->setObjectName(QStringLiteral("walletBox"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const QString title = received ? pick(QStringLiteral("والێتی وەرگرتنی پارە"), QStringLiteral("محفظة استلام الدفعة"),
                                          QStringLiteral("کیف پول دریافت وجه"), QStringLiteral("Receiving Wallet"),
                                          QStringLiteral("Tahsilat cüzdanı"))
                                   : pick(QStringLiteral("والێت (کاتێک پارە وەردەگریت چالاک دەبێت)"), QStringLiteral("المحفظة (تُفعّل عند استلام دفعة)"),
                                          QStringLiteral("کیف پول (هنگام دریافت وجه فعال می\u200Cشود)"),
                                          QStringLiteral("Wallet (enabled when a payment is collected)"),
                                          QStringLiteral("Cüzdan (ödeme alındığında etkinleşir)"));
    const QString help = received ? pick(QStringLiteral("بڕی وەرگیراو بە ڕاستەوخۆ زیاد دەکرێت بۆ ئەم والێتە."),
                                         QStringLiteral("سيُضاف المبلغ المستلم مباشرةً إلى هذه المحفظة."),
                                         QStringLiteral("مبلغ دریافت\u200Cشده مستقیماً به این کیف پول افزوده می\u200Cشود."),
                                         QStringLiteral("The collected amount will be credited directly to this wallet."),
                                         QStringLiteral("Alınan tutar doğrudan bu cüzdana eklenecek."))
                                  : pick(QStringLiteral("وەسڵەکە قەرزە؛ هیچ پارەیەک بۆ والێت زیاد ناکرێت."),
                                         QStringLiteral("الفاتورة آجلة؛ لن يُضاف أي مبلغ إلى المحفظة."),
                                         QStringLiteral("فاکتور نسیه است؛ هیچ مبلغی به کیف پول افزوده نمی\u200Cشود."),
                                         QStringLiteral("This invoice is on credit; no amount will be credited to a wallet."),
                                         QStringLiteral("Bu fatura veresiye; cüzdana hiçbir tutar eklenmeyecek."));
    auto *titleLabel = label(title, box, 9, true, kGrey);
    titleLabel->setObjectName(QStringLiteral("walletLabel"));
    column->addWidget(titleLabel);
    // While nothing is received the whole picker reads at 55 %: its lines through an effect, the
    // dropdown by its own painting.
    constexpr qreal faded = 0.55;
    auto *choice = new FadedComboBox(received ? 1.0 : faded, box);
    choice->setObjectName(QStringLiteral("walletChoice"));
    // The wallet's id becomes the entry's data and is taken without a test, so invoiceWallets()
    // has to return wallets that have one.
    for (const WalletAccount &wallet : m_form.invoiceWallets())
        choice->addItem(icons::icon(icons::glyph::wallet, kGold, 18), format::isolateNumbers(ZeltoStoredWords::walletText(wallet.name, wallet.currency)), *wallet.id);
    const std::optional<qint64> shown = m_form.effectiveWalletId();
    // A box selects its first entry by itself when entries are added. Setting -1 when the form
    // names no wallet keeps it blank, so it doesn't show a wallet that was not chosen.
    choice->setCurrentIndex(shown ? choice->findData(*shown) : -1);
    choice->setEnabled(received && choice->count() > 0);
    // This signal comes from the user's choice and not from setCurrentIndex(). It also comes when
    // the entry already shown is picked again, so confirming the proposed wallet stores it as a
    // choice.
    connect(choice, &QComboBox::activated, this, [this, choice](int index) {
        m_form.storeWalletChoice(choice->itemData(index).toLongLong());
        // Delayed for the same reason as in drawLanguageSelector(): the redraw replaces the box
        // that is still sending the signal.
        QTimer::singleShot(0, this, [this] { redraw(); });
    });
    column->addWidget(choice);
    auto *helpLabel = label(help, box, 8, false, kGrey);
    helpLabel->setObjectName(QStringLiteral("walletHelp"));
    column->addWidget(helpLabel);
    if (!received) {
        // Each label gets an effect of its own, because an effect belongs to a single widget and
        // would leave the first one when set on the second. The label then owns it.
        for (QLabel *line : {titleLabel, helpLabel}) {
            auto *effect = new QGraphicsOpacityEffect(line);
            effect->setOpacity(faded);
            line->setGraphicsEffect(effect);
        }
    }
    layout->addWidget(box);
}

// Lists the amounts of the invoice in the order they add up: subtotal, discount and tax, then
// below a line the total and what is still due. The figures come ready from the form; nothing is
// calculated here.
void SaleScreen::drawSummary()
{
    QVBoxLayout *layout = emptied(m_summary);
    auto *frame = new QFrame(m_summary);
    frame->setObjectName(QStringLiteral("summaryFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame#summaryFrame { border: 1px solid rgba(216,163,62,120); border-radius: 16px;"
                                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(216,163,62,40), stop:1 rgba(216,163,62,8)); }"));
    auto *column = new QVBoxLayout(frame);
    auto *heading = new QHBoxLayout;
    heading->addWidget(icons::label(icons::glyph::receiptLong, kGold, 20, frame));
    heading->addWidget(label(tr_(QStringLiteral("پوختەی کۆتایی وەسڵ")), frame, 11, true), 1);
    auto *live = access_kit::captionLabel(QStringLiteral("LIVE"), frame, 7, true, kGreen);
    live->setObjectName(QStringLiteral("summaryLive"));
    heading->addWidget(live);
    column->addLayout(heading);
    // Adds one row with a title and its amount. The amount goes in unformatted and moneyText()
    // turns it into text. Emphasised rows are a size larger and set in the heaviest weight, which
    // the total and the amount due use.
    const auto line = [this, frame, column](const QString &labelText, double baseAmount, bool emphasised, const QColor &color,
                                            const char *name) {
        auto *row = new QHBoxLayout;
        auto *title = label(labelText, frame, emphasised ? 11 : 10, emphasised, color, false);
        row->addWidget(title, 1);
        auto *amount = latinLabel(m_form.moneyText(baseAmount), frame, emphasised ? 11 : 10, true, color);
        amount->setObjectName(QString::fromLatin1(name));
        QFont font = amount->font();
        font.setWeight(emphasised ? QFont::Black : QFont::DemiBold);
        amount->setFont(font);
        row->addWidget(amount);
        column->addLayout(row);
    };
    line(tr_(QStringLiteral("کۆی کاڵاکان")), m_form.subtotal(), false, {}, "summarySubtotal");
    line(tr_(QStringLiteral("داشکاندن")), m_form.discount(), false, {}, "summaryDiscount");
    line(tr_(QStringLiteral("باج")), m_form.tax(), false, {}, "summaryTax");
    auto *divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    line(tr_(QStringLiteral("کۆی گشتی")), m_form.total(), true, {}, "summaryTotal");
    line(tr_(QStringLiteral("ماوەی پارەدان")), m_form.due(), true, kRed, "summaryDue");
    layout->addWidget(frame);
}

// Changes the existing button instead of making a new one, so it can be called at any time during
// a checkout to show its state.
void SaleScreen::drawCheckoutButton()
{
    // Needs at least one line in the cart. It is also off while a checkout runs, so a second click
    // can't start another for the same cart.
    m_checkout->setEnabled(!m_form.cart.isEmpty() && !m_form.checkoutRunning);
    // The ring may not exist, so it is tested first. It is visible for as long as the checkout
    // runs.
    if (m_checkoutRing)
        m_checkoutRing->setVisible(m_form.checkoutRunning);
    if (m_form.checkoutRunning) {
        // The receipt icon gives way while the checkout runs. The other branch sets icon and text
        // again, so the button returns to normal with the next call after the checkout has ended.
        m_checkout->setIcon(QIcon());
        m_checkout->setText(tr_(QStringLiteral("فاکتوورەکە دروست دەکرێت...")));
    } else {
        icons::setButtonIcon(m_checkout, icons::glyph::receiptLong, QColor(0x11, 0x11, 0x11), 20);
        m_checkout->setText(tr_(QStringLiteral("تەواوکردن و دروستکردنی PDF")));
    }
}

// ---- Cart actions ----

