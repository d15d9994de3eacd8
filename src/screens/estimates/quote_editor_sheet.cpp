/*
 * Builds the sheet in which a quotation is written or changed, and hands the result to the
 * database service. The catalogue, the barcode field and the product creator all lead to
 * _addProduct, which puts lines into m_lines; the cart widgets and the totals are derived from
 * that list. Discount and tax live as text in their fields and are worked out afresh through
 * totals() whenever an amount is shown, converted or saved. Currency, rate, lines and customer
 * must be set before the panels are built, because the panels read them. Rebuilds that would
 * remove the sending widget wait for the next event loop turn.
 */
#include "screens/estimates/quote_editor_sheet.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/common/starting_currency.h"
#include "screens/customers/quick_customer_sheet.h"
#include "screens/customers/sheet_kit.h"
#include "screens/estimates/quote_line_editor.h"
#include "services/database/database_service.h"
#include "widgets/bottom_sheet.h"
#include "widgets/directional_icon.h"
#include "widgets/date_calendar.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/text.h"

#include <QAction>
#include <QPainterPath>
#include <QRegion>
#include <QScrollBar>
#include <QFocusEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace sheet_kit;
using namespace quote_rules;

namespace {

// Wraps content in a frameless scroll area that takes ownership of it. The resizable flag makes
// the content follow the viewport's width; without it the content would keep its own size and
// leave a gap or need sideways scrolling.
QScrollArea *scrolling(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// These values lie in Unicode's private use area, so they mean something only in the icon font and
// show as empty boxes in an ordinary one.
constexpr char16_t kPersonSearch = 0xf106;
constexpr char16_t kCart = 0xe8cc;
constexpr char16_t kAddToCart = 0xe854;
constexpr char16_t kCalculator = 0xea5f;
constexpr char16_t kScanner = 0xf206;
constexpr char16_t kBank = 0xe84f;
constexpr char16_t kCalendar = 0xe935;
constexpr char16_t kEditCalendar = 0xe742;
constexpr char16_t kRuler = 0xe41c;

// The icon in a small tinted square.
QWidget *iconTile(char16_t glyph, const QColor &color, QWidget *parent)
{
    QLabel *tile = icons::label(glyph, color, 20, parent);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    // The alpha of 30 is out of 255, about 12 percent, so the square is a faint wash of the same
    // colour as the icon on it.
    tile->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 30); border-radius: 10px;")
                            .arg(color.red())
                            .arg(color.green())
                            .arg(color.blue()));
    return tile;
}

// Returns the frame and, through body, the column that already holds the heading, so callers add
// their rows beneath it. The body pointer is written without a check and must not be null. An
// empty subtitle gets no label, and trailing may be left out.
QFrame *panel(QWidget *parent, const char *name, char16_t glyph, const QString &title, const QString &subtitle,
              QVBoxLayout **body, QWidget *trailing = nullptr)
{
    QFrame *frame = card(parent, name, kGold);
    auto *column = new QVBoxLayout(frame);
    auto *head = new QHBoxLayout;
    head->addWidget(iconTile(glyph, kGold, frame), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(title, frame, 11, true));
    if (!subtitle.isEmpty()) {
        Text *line = text(subtitle, frame, 8, false, kGrey);
        line->setObjectName(QStringLiteral("panelSubtitle"));
        line->setWordWrap(true);
        // Room for two lines of text and 2 spare points: with a line spacing of 14 the limit is
        // 30. A long translated subtitle is cut there instead of pushing the panel down.
        line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
        titles->addWidget(line);
    }
    head->addLayout(titles, 1);
    if (trailing)
        head->addWidget(trailing, 0, Qt::AlignTop);
    column->addLayout(head);
    *body = column;
    return frame;
}

// Used twice in rebuildCatalogue, for the height of a row and for the height of the list, which
// must agree or the last visible row would be cut.
constexpr int kCatalogueRowHeight = 70;

// A click on the floating message, beside its action, puts it away.
class DismissOnClick : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast relies on the filter being installed on a widget, which dismissOnClick sees to.
        if (event->type() == QEvent::MouseButtonRelease)
            static_cast<QWidget *>(watched)->hide();
        // The event is passed on after hiding, so the bar still handles its own click.
        return false;
    }
};

// Call this after showMessage, as it looks up the bar that is current for the host and does
// nothing when there is none. The property marks a bar that already has the filter, so a bar that
// is used again does not collect one more with each message. The filter is a child of the bar and
// is deleted with it.
void dismissOnClick(QWidget *host)
{
    MessageBar *bar = MessageBar::current(host);
    if (!bar || bar->property("dismissOnClick").toBool())
        return;
    bar->setProperty("dismissOnClick", true);
    bar->installEventFilter(new DismissOnClick(bar));
}

// Puts a short suffix (a currency label, "%") at the end of the field.
QLabel *withSuffix(QVBoxLayout *column, QLineEdit *field, const QString &suffix, QWidget *parent)
{
    // The position is read before the field is taken out, so the new row lands in the same place,
    // for example under the field's caption. The field must be a direct item of the column:
    // otherwise indexOf gives -1 and the row would go to the end.
    const int at = column->indexOf(field);
    column->removeWidget(field);
    auto *row = new QHBoxLayout;
    row->addWidget(field, 1);
    QLabel *label = access_kit::label(suffix, parent, 9, true, kGrey, false);
    row->addWidget(label);
    column->insertLayout(at, row);
    return label;
}

// The unit sheet of a product with a package unit.
std::optional<std::pair<double, QString>> unitSheet(QWidget *anchor, const Product &product, const QString &currency,
                                                    double rate)
{
    access_kit::BottomSheet sheet(anchor, 560);
    sheet.setObjectName(QStringLiteral("quoteUnitSheet"));
    auto *column = new QVBoxLayout(&sheet);
    column->addWidget(handleBar(&sheet), 0, Qt::AlignHCenter);
    column->addWidget(access_kit::label(product.name, &sheet, 12, true));
    column->addWidget(text(ZELTO_I18N("یەکەی پێشنیاری نرخ هەڵبژێرە"), &sheet, 9, false, kGrey));
    // Stays empty when the sheet is closed without a tile being clicked; the caller reads that as
    // a cancelled choice, so the result of exec is not needed.
    std::optional<std::pair<double, QString>> chosen;
    // Makes one unit tile. The price is that of one whole unit of the kind offered, and the factor
    // says how many base units it holds.
    const auto tile = [&](const char *name, char16_t glyph, const QString &label, const QString &description, double price,
                          double factor) {
        auto *button = new QPushButton(&sheet);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumHeight(56);
        auto *row = new QHBoxLayout(button);
        row->addWidget(icons::label(glyph, kGold, 22, button));
        auto *texts = new QVBoxLayout;
        texts->addWidget(access_kit::label(label, button, 10, true, {}, false));
        texts->addWidget(access_kit::label(description, button, 8, false, kGrey, false));
        row->addLayout(texts, 1);
        auto *priceLabel = access_kit::label(format::moneyInCurrency(currency, price, rate), button, 9.5, true, kGold, false);
        priceLabel->setObjectName(QStringLiteral("unitPrice"));
        row->addWidget(priceLabel);
        row->addWidget(icons::label(icons::directional(icons::glyph::chevron), kGrey, 18, button));
        // The labels lie on top of the button and would otherwise be what the mouse meets; made
        // transparent, they let hover and click reach the button.
        for (QLabel *part : button->findChildren<QLabel *>())
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A push button's own size hint looks at its text and icon, not at a layout placed inside
        // it, so the height is taken from the row: a hint of 64 gives 64, a hint of 40 stays at
        // 56.
        button->setMinimumHeight(std::max(56, row->sizeHint().height()));
        // The sheet and the result are captured by reference, which holds because exec below keeps
        // this function running. Factor and label are copied, since the parameters of the tile
        // call are gone by the time of a click.
        QObject::connect(button, &QPushButton::clicked, &sheet, [&sheet, &chosen, factor, label] {
            chosen = std::make_pair(factor, label);
            sheet.accept();
        });
        column->addWidget(button);
    };
    // Only the descriptions use the translated word. The label returned with the choice is the
    // product's own unit label, the same form _addProduct uses when no choice is offered.
    const QString unit = ZeltoStoredWords::text(product.unitLabel);
    tile("baseUnitTile", kRuler, product.unitLabel, QStringLiteral("1 ") + unit, product.salePrice, 1);
    // With a sale price of 1,000 and a package factor of 12, this tile describes 1 package as 12
    // base units, shows the price of 12,000 and returns the factor 12.
    tile("packageUnitTile", icons::glyph::inventory, product.packageUnitLabel,
         QStringLiteral("1 ") + ZeltoStoredWords::text(product.packageUnitLabel) + QStringLiteral(" = ")
             + format::money(product.packageFactor) + QLatin1Char(' ') + unit,
         product.salePrice * product.packageFactor, product.packageFactor);
    sheet.exec();
    return chosen;
}

// Blocks until the dialog is closed. Only OK yields a date; Cancel, Escape and closing the window
// give an empty result, which _chooseExpiry treats as no change. Without an anchor the dialog
// simply has no parent.
std::optional<QDate> calendarDialog(QWidget *anchor, const QDate &initial, const QDate &first, const QDate &last)
{
    QDialog dialog(anchor ? anchor->window() : nullptr);
    dialog.setObjectName(QStringLiteral("quoteExpiryPicker"));
    auto *column = new QVBoxLayout(&dialog);
    auto *calendar = new DateCalendar(&dialog);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

} // namespace

// An estimate puts the sheet into editing mode for its whole life, which later decides between
// update and create in _save. The lines argument is read only in that mode; a new quotation starts
// with an empty cart.
QuoteEditorSheet::QuoteEditorSheet(AppState &state, const std::optional<EstimateRecord> &estimate,
                                   const QList<SaleItem> &lines, QWidget *anchor)
    : BottomSheet(anchor, 1400), m_state(state), m_estimate(estimate), m_editing(estimate.has_value())
{
    setObjectName(QStringLiteral("quoteEditorSheet"));
    bottom_sheet::dress(this);
    setLayoutDirection(ZeltoI18n::isRtl(state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    // Currency and rate are read when the chooser is called, not here, so the tiles show prices in
    // whatever currency is selected at that moment.
    chooseUnit = [this](const Product &product) { return unitSheet(this, product, m_currency, estimateRate()); };
    pickDate = [this](const QDate &initial, const QDate &first, const QDate &last) {
        return calendarDialog(this, initial, first, last);
    };

    const QDateTime now = core::Clock::now();
    // 604800 seconds are 7 days of 86400, so a new quotation is valid for a week. An existing one
    // replaces this with its stored date further down.
    m_validUntil = now.addSecs(604800);
    if (!estimate) {
        // A quotation cannot be priced in a currency without a rate: it would be stored at rate 0.
        m_currency = starting_currency::forLanguage(state.language(), state.tomanPerUsd, state.usdRate);
        m_rate = format::baseRateForCurrency(m_currency, state.tomanPerUsd, state.usdRate);
    } else {
        // Normalised first, because the comparisons below and in refreshCurrency are against exact
        // currency codes.
        m_currency = format::normalizeCurrency(estimate->currency);
        // The base currency is at rate 1 whatever was stored. For another currency the stored rate
        // wins, so that opening an old quotation does not move its amounts: one saved at 1,450
        // opens at 1,450 even if the current rate is 1,500. The current rate steps in only when
        // the stored one is zero or negative.
        if (m_currency == GlobalMoneyRuntime::baseCurrency())
            m_rate = 1;
        else if (estimate->exchangeRate > 0)
            m_rate = estimate->exchangeRate;
        else
            m_rate = format::baseRateForCurrency(m_currency, state.tomanPerUsd, state.usdRate);
        m_lines = lines;
        m_validUntil = estimate->validUntil;
        // Finds the customer record the quotation is linked to. The first half of the test keeps a
        // quotation without a link from matching a record without an id. When the record is no
        // longer in the list, m_customer stays empty, and the name, phone and address still come
        // from the quotation itself.
        for (const Customer &customer : state.customers)
            if (estimate->customerId && customer.id == estimate->customerId) {
                m_customer = customer;
                break;
            }
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 12);
    outer->addWidget(handleBar(this), 0, Qt::AlignHCenter);

    // Header.
    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(0xe873, kGold, 28, this));
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(m_editing ? ZELTO_I18N("دەستکاری پێشنیاری نرخ") : ZELTO_I18N("پێشنیاری نرخی نوێ"), this, 14, true));
    if (m_editing)
        titles->addWidget(access_kit::latinLabel(estimate->estimateNo.isEmpty() ? QStringLiteral("Estimate") : estimate->estimateNo,
                                                 this, 9, false, kGrey));
    else
        titles->addWidget(text(ZELTO_I18N("Quotation Builder • وەک POS بەڵام بەبێ کەمکردنەوەی کۆگا"), this, 8.5, false, kGrey));
    header->addLayout(titles, 1);
    // Has to exist before the first refreshTotals, which tests only m_totalText and then writes to
    // this label unchecked.
    m_headerCount = access_kit::label(QString(), this, 10, true, kGold, false);
    m_headerCount->setObjectName(QStringLiteral("quoteHeaderCount"));
    header->addWidget(m_headerCount);
    auto *close = icons::tintedButton(icons::glyph::close, kGrey, tr_(QStringLiteral("داخستن")), this,
                                      QStringLiteral("quoteCloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    outer->addLayout(header);

    // Line panel.
    auto *cartHolder = new QWidget(this);
    QVBoxLayout *cartBody = nullptr;
    QFrame *cartPanel = panel(cartHolder, "quoteCartPanel", kCart, ZELTO_I18N("کاڵاکانی پێشنیار"), QString(), &cartBody);
    m_cartSubtitle = access_kit::label(QString(), cartPanel, 8, false, kGrey);
    m_cartSubtitle->setObjectName(QStringLiteral("quoteCartSubtitle"));
    cartBody->addWidget(m_cartSubtitle);
    // The lines get a widget and layout of their own, so rebuildCart can empty m_cart without
    // touching the panel's heading and subtitle.
    auto *cartList = new QWidget(cartPanel);
    m_cart = new QVBoxLayout(cartList);
    m_cart->setContentsMargins(0, 0, 0, 0);
    cartBody->addWidget(cartList);

    m_save = iconButton(m_editing ? ZELTO_I18N("گۆڕانکارییەکان پاشەکەوت بکە") : ZELTO_I18N("پێشنیاری نرخ پاشەکەوت بکە"), glyph::save,
                        this, true);
    m_save->setObjectName(QStringLiteral("saveQuoteButton"));
    m_save->setMinimumHeight(54);
    // Enter pressed in a line field travels on to the dialog, which clicks its default button.
    // Without auto-default this button is not a candidate, so Enter after a barcode does not turn
    // into a save.
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &QuoteEditorSheet::_save);

    auto *left = new QWidget(this);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->addWidget(customerPanel());
    leftColumn->addWidget(cataloguePanel());
    auto *right = new QWidget(this);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->addWidget(cartPanel);
    rightColumn->addWidget(commercialPanel());
    rightColumn->addWidget(m_save);
    // Decided once, from the window's width at opening: 960 gives two columns, 959 gives one, and
    // so does a missing anchor. Resizing the window later does not change the arrangement.
    const bool wide = anchor && anchor->window()->width() >= 960;
    if (wide) {
        leftColumn->addStretch(1);
        rightColumn->addStretch(1);
        auto *row = new QHBoxLayout;
        // The stretch factors 6 and 5 share the width, so 1100 points become roughly 600 for
        // customer and catalogue and 500 for the lines and terms. Each side scrolls by itself,
        // which keeps the cart in view while the catalogue is searched.
        row->addWidget(scrolling(left, this), 6);
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::VLine);
        row->addWidget(divider);
        row->addWidget(scrolling(right, this), 5);
        outer->addLayout(row, 1);
    } else {
        auto *one = new QWidget(this);
        auto *oneColumn = new QVBoxLayout(one);
        oneColumn->addWidget(left);
        oneColumn->addWidget(right);
        oneColumn->addStretch(1);
        outer->addWidget(scrolling(one, this), 1);
    }
    // The width stops at 1400, and the height leaves 4 percent of the window visible: a window
    // 1000 high gives a sheet of 960.
    if (anchor)
        resize(std::min(1400, anchor->window()->width()), int(anchor->window()->height() * 0.96));
    // The panels were created with empty labels; these two calls fill the cart, the totals, the
    // rate line and the expiry date. The alignment pass comes last so that it covers the widgets
    // they add.
    rebuildCart();
    refreshCurrency();
    alignToReadingSide(this);
}

// The search field only finds a record and copies it into the three fields at the bottom; those
// fields are what _save reads. They stay editable after a choice, so the quotation may carry
// another phone or address than the linked customer record.
QWidget *QuoteEditorSheet::customerPanel()
{
    auto *quick = icons::tintedButton(glyph::personAdd, kGold, tr_(QStringLiteral("کڕیاری نوێ")), this,
                                      QStringLiteral("quickCustomerButton"));
    connect(quick, &QPushButton::clicked, this, &QuoteEditorSheet::_quickCustomer);
    QVBoxLayout *body = nullptr;
    QFrame *frame = panel(this, "quoteCustomerPanel", kPersonSearch, ZELTO_I18N("زانیاری کڕیار"),
                          ZELTO_I18N("کڕیار هەڵبژێرە یان زانیارییەکان بەدەستی بنووسە"), &body, quick);
    // Starts with exactly the text _selectCustomer would write, which rebuildCustomerResults
    // recognises as a finished choice and not as a search.
    m_customerSearch = lineField(body, frame, "quoteCustomerSearch", ZELTO_I18N("گەڕان بە ناوی کڕیار یان ژمارەی مۆبایل"),
                                 m_customer ? customerDisplay(*m_customer) : QString(),
                                 tr_(QStringLiteral("ناو یان ژمارەی مۆبایل بنووسە...")));
    m_customerSearch->setClearButtonEnabled(true);
    m_customerSearch->addAction(icons::readableIcon(icons::glyph::search, kGrey, 18), QLineEdit::LeadingPosition);
    // The clear button is named only while there is text to clear (it fades out without).
    if (auto *clear = m_customerSearch->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"))) {
        const auto name = [clear](const QString &text) {
            clear->setToolTip(text.isEmpty() ? QString() : tr_(QStringLiteral("پاککردنەوە")));
        };
        // Run once by hand, because textChanged reports only later changes and the field may start
        // with a customer in it.
        name(m_customerSearch->text());
        connect(m_customerSearch, &QLineEdit::textChanged, clear, name);
        // Only the clear button lets the customer go; a search typed away keeps the choice.
        connect(clear, &QAction::triggered, this, [this] {
            _selectCustomer(std::nullopt);
            // This focus change carries the reason OtherFocusReason, which eventFilter passes
            // over, so the options are rebuilt explicitly on the next line.
            m_customerSearch->setFocus();
            rebuildCustomerResults();
        });
    }
    // QLineEdit has no signal for gaining focus, so the sheet watches the field's events in
    // eventFilter.
    m_customerSearch->installEventFilter(this);
    m_customerResults = new QListWidget(frame);
    m_customerResults->setObjectName(QStringLiteral("quoteCustomerResults"));
    m_customerResults->setStyleSheet(QStringLiteral("QListWidget::item { border-bottom: 1px solid rgba(124, 135, 153, 60); }"));
    m_customerResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_customerResults->hide();
    body->addWidget(m_customerResults, 0, Qt::AlignLeading);
    // textEdited answers only to typing. With textChanged, the setText in _selectCustomer would
    // start a search for the customer just chosen.
    connect(m_customerSearch, &QLineEdit::textEdited, this, [this] { rebuildCustomerResults(); });
    // Enter takes the highlighted option or, when none is highlighted, the first one. It does
    // nothing while the list is hidden or empty. The list's own signal is emitted, so keyboard and
    // mouse share one handler.
    connect(m_customerSearch, &QLineEdit::returnPressed, this, [this] {
        if (m_customerResults->isHidden() || m_customerResults->count() == 0)
            return;
        QListWidgetItem *item = m_customerResults->currentItem() ? m_customerResults->currentItem() : m_customerResults->item(0);
        Q_EMIT m_customerResults->itemClicked(item);
    });
    connect(m_customerResults, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The row holds only an id, and the record is fetched from the current list. If the
        // customer is gone from it in the meantime, the click changes nothing.
        const qint64 id = item->data(Qt::UserRole).toLongLong();
        for (const Customer &customer : m_state.customers)
            if (customer.id == id) {
                _selectCustomer(customer);
                break;
            }
    });
    auto *pair = new QHBoxLayout;
    auto *nameColumn = new QVBoxLayout;
    // These fields start from what the quotation stored, not from the customer record, so a
    // customer renamed since then does not silently rename an old quotation.
    m_name = lineField(nameColumn, frame, "quoteCustomerName", ZELTO_I18N("ناوی کڕیار"), m_estimate ? m_estimate->customerName : QString());
    auto *phoneColumn = new QVBoxLayout;
    m_phone = lineField(phoneColumn, frame, "quoteCustomerPhone", ZELTO_I18N("مۆبایل"), m_estimate ? m_estimate->customerPhone : QString());
    pair->addLayout(nameColumn, 1);
    pair->addLayout(phoneColumn, 1);
    body->addLayout(pair);
    m_address = lineField(body, frame, "quoteCustomerAddress", ZELTO_I18N("ناونیشان"), m_estimate ? m_estimate->customerAddress : QString());
    return frame;
}

// The sheet is placed each time it is shown, after the base class has dealt with the event; the
// constructor sets the size but no position.
void QuoteEditorSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    bottom_sheet::moveToBottom(this);
}

bool QuoteEditorSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Stepping into the search offers its options, the first customers while it is empty.
    if (watched == m_customerSearch && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Only a click or the Tab key opens the list. Focus that returns because a nested sheet
        // closed or the window was activated has another reason and would otherwise pop the
        // options up unasked.
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            rebuildCustomerResults();
    }
    // The event is only observed here; the field still receives it through the base class.
    return BottomSheet::eventFilter(watched, event);
}

// Refills the option list from the search text. It runs for typing, for focus and after the clear
// button, and leaves the list hidden when nothing matches.
void QuoteEditorSheet::rebuildCustomerResults()
{
    m_customerResults->clear();
    const QString query = m_customerSearch->text();
    // Text that equals the chosen customer's display form was put there by a choice, so there is
    // nothing to offer. One more typed character makes it differ and the list returns.
    if (m_customer && query == customerDisplay(*m_customer)) {
        m_customerResults->hide();
        return;
    }
    const QList<Customer> options = customerOptions(m_state.customers, query);
    for (const Customer &customer : options) {
        auto *item = new QListWidgetItem(m_customerResults);
        // A missing id is stored as 0, and the click handler compares with the customers' real
        // ids, so a record without an id cannot be picked through its row.
        item->setData(Qt::UserRole, customer.id.value_or(0));
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("customerOption"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(6, 4, 6, 4);
        line->addWidget(icons::label(icons::glyph::person, kGold, 22, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(access_kit::label(customer.name, row, 10, true, {}, false));
        QStringList details;
        // Blank parts are left out before joining, so a customer with only a phone shows no stray
        // separator.
        for (const QString &extra : {customer.phone.trimmed(), customer.address.trimmed()})
            if (!extra.isEmpty())
                details << extra;
        QLabel *detail = access_kit::latinLabel(details.join(QStringLiteral(" • ")), row, 8, false, kGrey);
        detail->setObjectName(QStringLiteral("customerOptionDetails"));
        detail->setLayoutDirection(Qt::LeftToRight);
        detail->setWordWrap(false);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        line->addWidget(icons::label(icons::directional(icons::glyph::chevron), kGrey, 18, row));
        // With its parts transparent, a click falls to the plain row widget, which ignores it and
        // lets it go on to the list beneath; that is where itemClicked comes from.
        for (QWidget *part : row->findChildren<QWidget *>())
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Taken after the row is filled. The item has no text of its own, so without this hint the
        // list would give it a line's height and cut the row.
        item->setSizeHint(row->sizeHint());
        m_customerResults->setItemWidget(item, row);
    }
    if (!options.isEmpty()) {
        // Adds 1 for each row's separator and 4 for the edges. Five rows of 44 give 4 + 5 × 45 =
        // 229; eight give 364, which is capped at 320 and scrolls. The width follows the sheet but
        // stays between 280 and 640.
        int height = 4;
        for (int i = 0; i < m_customerResults->count(); ++i)
            height += m_customerResults->item(i)->sizeHint().height() + 1;
        m_customerResults->setFixedHeight(std::min(320, height));
        m_customerResults->setFixedWidth(std::clamp(width(), 280, 640));
    }
    m_customerResults->setVisible(!options.isEmpty());
}

// Links a customer and copies the record into the fields. An empty argument removes only the link:
// the name, phone and address already typed stay for a quotation to someone without a record.
void QuoteEditorSheet::_selectCustomer(const std::optional<Customer> &customer)
{
    m_customer = customer;
    if (customer) {
        m_name->setText(customer->name);
        m_phone->setText(customer->phone);
        m_address->setText(customer->address);
        m_customerSearch->setText(customerDisplay(*customer));
    }
    m_customerResults->hide();
}

void QuoteEditorSheet::_quickCustomer()
{
    // The nested sheet runs its own event loop, during which this sheet can be deleted. The
    // pointer is tested after such calls, before a member is touched.
    QPointer<QuoteEditorSheet> guard(this);
    const std::optional<Customer> created = QuickCustomerSheet::open(m_state, this);
    if (!created || !guard)
        return;
    try {
        // A failed reload is reported but does not lose the customer: the record returned by the
        // nested sheet is used as it is.
        m_state.reload();
    } catch (const std::exception &error) {
        access_kit::showMessage(this, ZeltoServiceMessages::shown(error));
    }
    if (!guard)
        return;
    // The reloaded list's version is preferred. The first record that matches by id, or by both
    // name and phone, is taken; without a match the created record itself is selected.
    std::optional<Customer> chosen = created;
    for (const Customer &customer : m_state.customers)
        if (customer.id == created->id || (customer.name == created->name && customer.phone == created->phone)) {
            chosen = customer;
            break;
        }
    _selectCustomer(chosen);
}

QWidget *QuoteEditorSheet::cataloguePanel()
{
    auto *add = icons::tintedButton(icons::glyph::add, kGold, tr_(QStringLiteral("کاڵای نوێ")), this,
                                    QStringLiteral("newProductButton"));
    connect(add, &QPushButton::clicked, this, &QuoteEditorSheet::_newProduct);
    // createProduct is still unset while the constructor runs, so the test waits for the event
    // loop, when the opener has had its chance to set it. With the button as context, the call is
    // dropped if the button is deleted first.
    QTimer::singleShot(0, add, [this, add] { add->setEnabled(bool(createProduct)); });
    QVBoxLayout *body = nullptr;
    QFrame *frame = panel(this, "quoteCataloguePanel", icons::glyph::inventory, ZELTO_I18N("کاتالۆگی کاڵا"),
                          ZELTO_I18N("گەڕان، Barcode، گرووپ، نرخ و زیادکردنی خێرا بۆ Estimate"), &body, add);
    auto *barcodeRow = new QHBoxLayout;
    auto *barcodeColumn = new QVBoxLayout;
    m_barcode = lineField(barcodeColumn, frame, "quoteBarcodeField", ZELTO_I18N("Barcode / SKU"));
    m_barcode->addAction(icons::readableIcon(kScanner, kGrey, 18), QLineEdit::LeadingPosition);
    connect(m_barcode, &QLineEdit::returnPressed, this, &QuoteEditorSheet::_barcodeLookup);
    barcodeRow->addLayout(barcodeColumn, 1);
    auto *lookup = icons::tintedButton(icons::glyph::add, kGold, tr_(QStringLiteral("زیادکردن")), frame,
                                       QStringLiteral("quoteBarcodeAdd"), 44);
    // Button and Enter run the same lookup, so both clear the field on a hit and keep the typed
    // code on a miss.
    connect(lookup, &QPushButton::clicked, this, &QuoteEditorSheet::_barcodeLookup);
    barcodeRow->addWidget(lookup, 0, Qt::AlignBottom);
    body->addLayout(barcodeRow);
    m_search = lineField(body, frame, "quoteProductSearch", ZELTO_I18N("گەڕان لە کاڵاکان"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildCatalogue(); });
    auto *chips = new QWidget(frame);
    m_groups = new QHBoxLayout(chips);
    m_groups->setContentsMargins(0, 0, 0, 0);
    auto *chipScroll = scrolling(chips, frame);
    // 34 for the chips, the rest for the scroll bar of a long strip.
    chipScroll->setFixedHeight(34 + chipScroll->horizontalScrollBar()->sizeHint().height());
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(chipScroll);
    auto *list = new QWidget(frame);
    m_catalogue = new QVBoxLayout(list);
    m_catalogue->setContentsMargins(0, 0, 0, 0);
    // Kept as a member because rebuildCatalogue adjusts its height to the number of products
    // found.
    m_catalogueScroll = scrolling(list, frame);
    m_catalogueScroll->setObjectName(QStringLiteral("quoteCatalogueList"));
    m_catalogueScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    body->addWidget(m_catalogueScroll);
    // Both calls write into the layouts and the scroll area made above, so they come last.
    rebuildGroups();
    rebuildCatalogue();
    return frame;
}

// Recreates the group chips from the products at hand, with the entry for all groups in front. It
// must run again after products are reloaded, as _newProduct does, or a new group would have no
// chip.
void QuoteEditorSheet::rebuildGroups()
{
    access_kit::clearLayout(m_groups);
    QStringList names{kAllGroups};
    names << groupNames(m_state.products);
    for (const QString &name : names) {
        auto *chip = new QPushButton(name == kAllGroups ? tr_(name) : ZeltoStoredWords::text(name));
        chip->setObjectName(QStringLiteral("groupChip"));
        // The stored group name is kept beside the translated caption, so the chip can be
        // identified in whichever language it is shown.
        chip->setProperty("group", name);
        chip->setCheckable(true);
        chip->setChecked(name == m_groupFilter);
        chip->setFixedHeight(34);
        // The program's buttons are padded for 50 points; a 34-point chip keeps room for its words.
        chip->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 14px; border-radius: 12px; }"));
        // The filter changes at once, but the rebuild waits: it clears the layout holding this
        // very chip, which is still delivering its click.
        connect(chip, &QPushButton::clicked, this, [this, name] {
            m_groupFilter = name;
            QTimer::singleShot(0, this, [this] {
                rebuildGroups();
                rebuildCatalogue();
            });
        });
        m_groups->addWidget(chip);
    }
    m_groups->addStretch(1);
}

QList<Product> QuoteEditorSheet::_catalogue() const
{
    // Group and search text are applied together. The test for the field allows a call before the
    // panel has created it, which then counts as an empty search.
    return catalogue(m_state.products, m_groupFilter, m_search ? m_search->text() : QString());
}

// Recreates the rows on each change of search text, group, currency or product list. Prices are
// written into the labels at that time, so a row does not follow a currency change by itself.
void QuoteEditorSheet::rebuildCatalogue()
{
    access_kit::clearLayout(m_catalogue);
    const QList<Product> shown = _catalogue();
    if (shown.isEmpty()) {
        Text *none = text(ZELTO_I18N("هیچ کاڵایەک نەدۆزرایەوە"), nullptr, 9, false, kGrey);
        m_catalogue->addWidget(none);
        m_catalogueScroll->setFixedHeight(none->sizeHint().height() + 8);
    } else {
        // 70 for each product, ten at most: a longer catalogue scrolls.
        m_catalogueScroll->setFixedHeight(kCatalogueRowHeight * int(std::min<qsizetype>(shown.size(), 10)));
    }
    m_catalogue->setSpacing(0);
    for (const Product &product : shown) {
        // Reaching the minimum already counts as low: stock 5 with a minimum of 5 turns red. This
        // only colours the row; the add button stays usable, since a quotation takes nothing from
        // stock.
        const bool low = product.stock <= product.minStock;
        auto *row = card(nullptr, "quoteProductRow", low ? kRed : QColor(0x7C, 0x87, 0x99, 90), false, 12);
        row->setProperty("lowStock", low);
        // The row is 66 high and its holder adds margins of 2 above and below, which makes 70
        // again. The layout's own spacing is 0 so that this sum holds.
        row->setFixedHeight(kCatalogueRowHeight - 4);
        auto *holder = new QWidget;
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 2, 0, 2);
        holderLayout->addWidget(row);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(6, 2, 6, 2);
        line->addWidget(quoteProductPhoto(product, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(access_kit::label(product.name, row, 10, true, {}, false));
        QStringList groups;
        for (const QString &group : product.allGroups())
            groups << ZeltoStoredWords::text(group);
        auto *meta = access_kit::label(groups.join(QStringLiteral(" • ")) + QStringLiteral(" • ") + product.sku, row, 8, false,
                                       kGrey, false);
        meta->setObjectName(QStringLiteral("quoteProductMeta"));
        texts->addWidget(meta);
        auto *tags = new QHBoxLayout;
        QLabel *stock = access_kit::pill(format::money(product.stock) + QLatin1Char(' ') + ZeltoStoredWords::text(product.unitLabel),
                                         low ? kRed : kGreen, row, false);
        stock->setObjectName(QStringLiteral("quoteStockTag"));
        tags->addWidget(stock);
        if (product.hasPackageUnit())
            tags->addWidget(access_kit::pill(QStringLiteral("1 ") + ZeltoStoredWords::text(product.packageUnitLabel) + QStringLiteral(" = ")
                                                 + format::money(product.packageFactor) + QLatin1Char(' ')
                                                 + ZeltoStoredWords::text(product.unitLabel),
                                             kBlue, row, false));
        tags->addStretch(1);
        texts->addLayout(tags);
        line->addLayout(texts, 1);
        line->addWidget(access_kit::label(format::moneyInCurrency(m_currency, product.salePrice, estimateRate()), row, 9, true,
                                          kGold, false));
        auto *add = new QPushButton(row);
        add->setObjectName(QStringLiteral("addProductButton"));
        // A filled button: dark ink on the gold fill.
        add->setStyleSheet(QStringLiteral("QPushButton { background: #D8A33E; border-radius: 10px; padding: 6px; }"));
        icons::setButtonIcon(add, icons::glyph::add, kGold, 20);
        // The product is captured as a copy, because m_state.reload can replace the list while
        // these rows are still on show.
        connect(add, &QPushButton::clicked, this, [this, product] { _addProduct(product); });
        line->addWidget(add);
        m_catalogue->addWidget(holder);
    }
    m_catalogue->addStretch(1);
}

// The common way into the quotation for catalogue, barcode and newly made products. Without a unit
// choice the line is in the base unit with factor 1; with one, a package of 12 arrives as factor
// 12 and the package's label. Cancelling the choice leaves the lines as they were.
void QuoteEditorSheet::_addProduct(const Product &product)
{
    double factor = 1;
    QString label = product.unitLabel;
    if (offersUnitChoice(product)) {
        QPointer<QuoteEditorSheet> guard(this);
        const auto unit = chooseUnit(product);
        if (!guard || !unit)
            return;
        factor = unit->first;
        label = unit->second;
    }
    quote_rules::addProduct(m_lines, product, factor, label);
    // The lines are changed at this point; only the widgets follow later.
    scheduleCartRebuild();
}

void QuoteEditorSheet::_barcodeLookup()
{
    const QString typed = m_barcode->text().trimmed();
    if (typed.isEmpty())
        return;
    // A hit goes through _addProduct like a click in the catalogue, including the question about
    // the unit. The field is emptied afterwards, ready for the next code.
    if (const auto product = productByBarcode(m_state.products, typed)) {
        _addProduct(*product);
        m_barcode->clear();
        return;
    }
    // Stays until it is dismissed (a click on it) or its action makes the product.
    QPointer<QuoteEditorSheet> guard(this);
    // The action can be pressed long after this method has returned, so it holds the guarded
    // pointer and not the bare one.
    access_kit::showMessage(this, tr_(QStringLiteral("بارکۆدی")) + QLatin1Char(' ') + typed + QLatin1Char(' ')
                                      + tr_(QStringLiteral("نەدۆزرایەوە")),
                            0, tr_(QStringLiteral("کاڵای نوێ")), [guard] {
                                if (guard)
                                    guard->_newProduct();
                            });
    dismissOnClick(this);
}

// Runs the creator supplied by the opener, then takes the new product into both catalogue and
// quotation. It returns at once without a creator, which matters because the message in
// _barcodeLookup offers this action without testing for one.
void QuoteEditorSheet::_newProduct()
{
    if (!createProduct)
        return;
    QPointer<QuoteEditorSheet> guard(this);
    const std::optional<Product> created = createProduct();
    if (!created || !guard)
        return;
    // If the reload fails, the message is shown and the created product is still added from the
    // copy the creator returned.
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        access_kit::showMessage(this, ZeltoServiceMessages::shown(error));
    }
    if (!guard)
        return;
    Product chosen = *created;
    // The first product with the same id or the same SKU replaces that copy, so the line carries
    // the data as loaded.
    for (const Product &product : m_state.products)
        if (product.id == created->id || product.sku == created->sku) {
            chosen = product;
            break;
        }
    // The catalogue is renewed before the product is added, because _addProduct may stop at the
    // unit choice; the new product is then listed even if that is cancelled.
    rebuildGroups();
    rebuildCatalogue();
    _addProduct(chosen);
}

// Several requests within one turn end in a single rebuild. A request that finds one pending
// returns early without refreshing the totals, which is enough because rebuildCart refreshes them
// at its end.
void QuoteEditorSheet::scheduleCartRebuild()
{
    // A line editor may be the sender: rebuild after this turn.
    if (m_cartRebuildPending)
        return;
    m_cartRebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a request made while it runs schedules another one
        // and is not swallowed.
        m_cartRebuildPending = false;
        rebuildCart();
    });
    // The amounts need no new widgets and are brought up to date at once.
    refreshTotals();
}

// Throws the line editors away and makes new ones from m_lines. Each editor's callbacks know their
// line by its position, so every change in order or number of lines has to end here.
void QuoteEditorSheet::rebuildCart()
{
    access_kit::clearLayout(m_cart);
    m_cartSubtitle->setText(format::isolateNumbers(ZeltoI18n::counted(m_lines.size(), QStringLiteral("ڕیز"), QStringLiteral("ڕیز [one line]"))
                                                   + QStringLiteral(" • ") + tr_(QStringLiteral("ژمارە و نرخی هەر ڕیز بە جیاوازی دەستکاری دەکرێت"))));
    if (m_lines.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("quoteCartEmpty"));
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->addWidget(icons::label(kAddToCart, kGrey, 34, empty), 0, Qt::AlignHCenter);
        // The whole width, centred inside: a wrapping label placed at its own width is cut short.
        Text *none = text(ZELTO_I18N("هێشتا هیچ کاڵایەک زیاد نەکراوە"), empty, 9, false, kGrey);
        none->setObjectName(QStringLiteral("quoteCartEmptyText"));
        none->setAlignment(Qt::AlignHCenter);
        emptyColumn->addWidget(none);
        m_cart->addWidget(empty);
    }
    // This is -1 for an empty cart, but the loop then does not run and the value is not used.
    const qsizetype last = m_lines.size() - 1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QuoteLineEditor::Actions actions;
        // The position may be out of date between a change and the rebuild, hence the range test.
        // With three lines, a second removal of position 2 in the same turn finds only two lines
        // left and does nothing.
        actions.remove = [this, i] {
            if (i < m_lines.size())
                m_lines.removeAt(i);
            scheduleCartRebuild();
        };
        // Makes a separate callback for each target, fixed to the positions at build time.
        const auto mover = [this, i](qsizetype to) {
            return [this, i, to] {
                moveLine(m_lines, i, to);
                scheduleCartRebuild();
            };
        };
        // Moves that make no sense are left unset: the first line has none upward, the last none
        // downward, and a single line has none at all. With two lines, moving the first down and
        // moving it to the bottom both lead to position 1.
        if (i > 0) {
            actions.moveUp = mover(i - 1);
            actions.moveToTop = mover(0);
        }
        if (i < last) {
            actions.moveDown = mover(i + 1);
            actions.moveToBottom = mover(last);
        }
        // Typing in a line replaces its record and the totals but schedules no rebuild, which
        // would take the editor away from under the cursor.
        actions.change = [this, i](double qty, double price, const QStringList &serials) {
            if (i < m_lines.size())
                m_lines[i] = m_lines[i].copyWith(qty, price, serials);
            refreshTotals();
        };
        // The editor receives the line, currency and rate as they are now, which is why
        // _changeCurrency schedules a rebuild.
        auto *editor = new QuoteLineEditor(m_lines[i], m_currency, estimateRate(), actions);
        // Names the editor by product, unit factor and position: product 7 in packages of 12 on
        // the first line is estimate-7-12-0. The position keeps two lines of the same product and
        // unit apart.
        editor->setProperty("lineKey", QStringLiteral("estimate-%1-%2-%3")
                                           .arg(m_lines[i].product.id.value_or(0))
                                           .arg(m_lines[i].unitFactor)
                                           .arg(i));
        m_cart->addWidget(editor);
    }
    // The new editors were not there when the constructor aligned the sheet, so the cart panel is
    // aligned again after each rebuild.
    alignToReadingSide(m_cartSubtitle->parentWidget());
    refreshTotals();
}

// Builds the terms of the quotation and the totals box. The value labels start empty and are
// written by refreshCurrency and refreshTotals.
QWidget *QuoteEditorSheet::commercialPanel()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = panel(this, "quoteCommercialPanel", kCalculator, ZELTO_I18N("مەرج و کۆی گشتی"),
                          ZELTO_I18N("دراو، داشکاندن، باج، کاتی بەسەرچوون و تێبینی PDF"), &body);
    auto *segments = new QHBoxLayout;
    for (const QString &code : {QStringLiteral("IQD"), QStringLiteral("USD")}) {
        auto *segment = new QPushButton(format::currencyCompactLabel(code), frame);
        segment->setObjectName(QStringLiteral("quoteCurrency_") + code);
        icons::setButtonIcon(segment, code == QLatin1String("IQD") ? kBank : icons::glyph::dollar, kGold, 18);
        segment->setCheckable(true);
        segment->setProperty("code", code);
        connect(segment, &QPushButton::clicked, this, [this, code] { _changeCurrency(code); });
        m_currencySegments << segment;
        segments->addWidget(segment);
    }
    body->addLayout(segments);
    m_rateLine = access_kit::label(QString(), frame, 8, false, kGrey);
    body->addWidget(m_rateLine);
    auto *pair = new QHBoxLayout;
    auto *discountColumn = new QVBoxLayout;
    // The stored discount is in the base currency and is converted for the field: 15,000 IQD at
    // 1,500 to the dollar appears as 10 in a USD quotation.
    const QString startDiscount = m_estimate ? format::money(format::fromBaseIqd(m_estimate->discount, m_currency, estimateRate()))
                                             : QStringLiteral("0");
    m_discount = lineField(discountColumn, frame, "quoteDiscountField", ZELTO_I18N("داشکاندن"), startDiscount);
    auto *taxColumn = new QVBoxLayout;
    m_tax = lineField(taxColumn, frame, "quoteTaxField", ZELTO_I18N("باج / Tax"),
                      m_estimate ? storedTaxText(*m_estimate) : QStringLiteral("0"));
    // Needs the field to be in its column already, since withSuffix swaps it for a row at the same
    // place. The label is kept because its currency changes; the percent sign beside the tax never
    // does.
    m_discountSuffix = withSuffix(discountColumn, m_discount, format::currencyCompactLabel(m_currency), frame);
    m_discountSuffix->setObjectName(QStringLiteral("quoteDiscountSuffix"));
    withSuffix(taxColumn, m_tax, QStringLiteral("%"), frame);
    // From here on an edit recalculates the totals. A signal that came before the totals box
    // exists would be stopped by the test in refreshTotals.
    connect(m_discount, &QLineEdit::textChanged, this, &QuoteEditorSheet::refreshTotals);
    connect(m_tax, &QLineEdit::textChanged, this, &QuoteEditorSheet::refreshTotals);
    pair->addLayout(discountColumn, 1);
    pair->addLayout(taxColumn, 1);
    body->addLayout(pair);
    // The validity row: one tappable tile.
    auto *expiryTile = new QPushButton(frame);
    expiryTile->setObjectName(QStringLiteral("quoteExpiryTile"));
    expiryTile->setMinimumHeight(48);
    expiryTile->setProperty("variant", QStringLiteral("outlined"));
    auto *expiryRow = new QHBoxLayout(expiryTile);
    expiryRow->addWidget(icons::label(kCalendar, kGold, 20, expiryTile));
    expiryRow->addWidget(text(ZELTO_I18N("دوا بەرواری پێشنیار"), expiryTile, 9, true), 1);
    m_expiry = access_kit::label(QString(), expiryTile, 9.5, true, kGold, false);
    m_expiry->setObjectName(QStringLiteral("quoteExpiryDate"));
    expiryRow->addWidget(m_expiry);
    expiryRow->addWidget(icons::label(kEditCalendar, kGrey, 18, expiryTile));
    // As on the unit tiles, the labels must not catch the mouse, so that the whole tile reacts as
    // one button.
    for (QLabel *part : expiryTile->findChildren<QLabel *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(expiryTile, &QPushButton::clicked, this, &QuoteEditorSheet::_chooseExpiry);
    body->addWidget(expiryTile);
    m_note = multiLineField(body, frame, "quoteNoteField", ZELTO_I18N("تێبینی، مەرجەکان، ماوەی گەیاندن یان زانیاری زیادە"),
                            m_estimate ? m_estimate->note : QString(), 3);
    auto *totalsBox = card(frame, "quoteTotalsBox", kGold, false, 12);
    auto *grid = new QVBoxLayout(totalsBox);
    // Adds a caption and value line and hands the value label back through the pointer, so each
    // total ends up in its own member.
    const auto row = [&](const QString &label, QLabel **value, bool large, const QColor &color) {
        auto *line = new QHBoxLayout;
        line->addWidget(text(label, totalsBox, large ? 11 : 9, large), 1);
        *value = access_kit::label(QString(), totalsBox, large ? 16 : 9, large, color, false);
        line->addWidget(*value);
        grid->addLayout(line);
    };
    row(ZELTO_I18N("کۆی سەرەتایی"), &m_subtotalText, false, {});
    row(ZELTO_I18N("داشکاندن"), &m_discountText, false, kRed);
    row(ZELTO_I18N("باج"), &m_taxText, false, {});
    auto *divider = new QFrame(totalsBox);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("quoteTotalsDivider"));
    grid->addWidget(divider);
    // Filled last on purpose: refreshTotals takes m_totalText as the sign that the other three
    // labels exist too.
    row(ZELTO_I18N("کۆی کۆتایی"), &m_totalText, true, kGold);
    m_totalText->setObjectName(QStringLiteral("quoteTotal"));
    body->addWidget(totalsBox);
    return frame;
}

// The one calculation behind the display, the currency change and the save, so the amounts stored
// are those on screen. It reads the fields' raw text and needs both fields to exist.
quote_rules::Totals QuoteEditorSheet::totals() const
{
    return quote_rules::totals(m_lines, m_discount->text(), m_tax->text(), m_currency, estimateRate());
}

// Rewrites each amount from a single result of totals(), so the box and the header cannot
// disagree.
void QuoteEditorSheet::refreshTotals()
{
    if (!m_totalText)
        return;
    const Totals t = totals();
    const double rate = estimateRate();
    m_subtotalText->setText(format::moneyInCurrency(m_currency, t.subtotal, rate));
    m_discountText->setText(format::signedAmount(QStringLiteral("- "), format::moneyInCurrency(m_currency, t.discount, rate)));
    m_taxText->setText(format::moneyInCurrency(m_currency, t.tax, rate));
    m_totalText->setText(format::moneyInCurrency(m_currency, t.total, rate));
    m_headerCount->setText(format::isolateNumbers(ZeltoI18n::counted(m_lines.size(), QStringLiteral("کاڵا [items]"), QStringLiteral("کاڵا [one item]"))
                                                  + QStringLiteral("\n") + format::moneyInCurrency(m_currency, t.total, rate)));
}

// Brings everything that depends on the currency in line with m_currency, and writes the expiry
// date as well, which is why _chooseExpiry ends here too.
void QuoteEditorSheet::refreshCurrency()
{
    // A click toggles a checkable button by itself, so both segments are set again from
    // m_currency; clicking the active one leaves it checked.
    for (QPushButton *segment : m_currencySegments)
        segment->setChecked(segment->property("code").toString() == m_currency);
    if (m_currency == QLatin1String("USD"))
        m_rateLine->setText(format::isolateNumbers(QStringLiteral("1 USD = ") + format::money(m_state.usdRate) + QStringLiteral(" IQD • ")
                                                   + tr_(QStringLiteral("نرخی مێژوویی لە Estimate هەڵدەگیرێت"))));
    else
        m_rateLine->setText(format::isolateNumbers(tr_(QStringLiteral("Ledger ـی بنەڕەت IQD ـە؛ PDF بە دراوی هەڵبژێردراو پیشان دەدرێت"))));
    m_expiry->setText(format::dateText(m_validUntil));
    m_discountSuffix->setText(format::currencyCompactLabel(m_currency));
    refreshTotals();
}

void QuoteEditorSheet::_changeCurrency(const QString &code)
{
    // Read before currency and rate change, while the field's text still means the old currency. A
    // discount of 10 USD at 1,500 is kept as 15,000 IQD and written back as 15,000 after a switch
    // to IQD; read later, the 10 would count as 10 IQD.
    const double keptDiscount = totals().discount;
    const QString normalized = format::normalizeCurrency(code);
    const double rate = format::baseRateForCurrency(normalized, m_state.tomanPerUsd, m_state.usdRate);
    // Without a rate the switch is refused before any member is changed, so currency, rate and
    // discount stay a matching set.
    if (rate <= 0)
        return;
    m_currency = normalized;
    m_rate = rate;
    // Setting the text triggers refreshTotals through textChanged, so the new currency and rate
    // have to be in place before it.
    m_discount->setText(format::money(format::fromBaseIqd(keptDiscount, m_currency, estimateRate())));
    refreshCurrency();
    // Catalogue rows and line editors carry amounts formatted when they were built, so both are
    // made again.
    rebuildCatalogue();
    scheduleCartRebuild();
}

void QuoteEditorSheet::_chooseExpiry()
{
    const QDateTime now = core::Clock::now();
    // An expired quotation opens the calendar on today and not on its past date, which could lie
    // before the range allowed below.
    const QDate initial = m_validUntil < now ? now.date() : m_validUntil.date();
    QPointer<QuoteEditorSheet> guard(this);
    // The range runs from yesterday to 730 days ahead, as 63072000 seconds are 730 times 86400.
    const std::optional<QDate> picked = pickDate(initial, now.addSecs(-86400).date(), now.addSecs(63072000).date());
    if (!guard || !picked)
        return;
    // Only a day is picked, so the stored moment is the start of that day.
    m_validUntil = QDateTime(*picked, QTime(0, 0));
    refreshCurrency();
}

// Checks the input, then locks the sheet while the quotation is written. The sheet closes only on
// success; a failure leaves every field and line in place for another try.
void QuoteEditorSheet::_save()
{
    const QString name = m_name->text().trimmed();
    // The name must hold more than spaces, but no customer record has to be chosen: a typed name
    // is enough.
    if (name.isEmpty() || m_lines.isEmpty()) {
        access_kit::showMessage(this, tr_(QStringLiteral("ناوی کڕیار و لانیکەم یەک کاڵا پێویستن.")), 4000);
        return;
    }
    // Blocks a second save while one is running. The flag is lowered only after a failure, because
    // success closes the sheet.
    if (m_saving)
        return;
    m_saving = true;
    setButtonBusy(m_save, true, glyph::save);
    m_save->setText(tr_(QStringLiteral("پاشەکەوت دەکرێت...")));
    const Totals t = totals();
    EstimateInput input;
    input.customerAddress = m_address->text().trimmed();
    input.currency = m_currency;
    // The link may be empty. The typed name, phone and address are passed beside it, as they can
    // differ from the record.
    input.customer = m_customer;
    input.customerName = name;
    // Discount and tax rate come from the calculated totals, not from the field text, so the
    // discount goes out in the base currency like the stored one read by commercialPanel.
    input.discount = t.discount;
    input.exchangeRate = estimateRate();
    input.taxRate = t.taxRate;
    input.items = m_lines;
    input.note = m_note->toPlainText().trimmed();
    input.customerPhone = m_phone->text().trimmed();
    input.validUntil = m_validUntil;
    QPointer<QuoteEditorSheet> guard(this);
    try {
        // An update passes the original record along to say which quotation is meant. Only a new
        // quotation is given a number, and not before this moment, so a sheet that is closed
        // unsaved uses none.
        if (m_editing) {
            m_state.database.updateEstimate(*m_estimate, input);
        } else {
            input.estimateNumber = newQuotationNumber(core::Clock::now());
            m_state.database.createEstimate(input);
        }
    } catch (const std::exception &error) {
        if (!guard)
            return;
        m_saving = false;
        setButtonBusy(m_save, false, glyph::save);
        // Puts the normal caption back over the saving text. The cast is unchecked, so m_save has
        // to remain a TextButton.
        static_cast<TextButton *>(m_save)->retranslate();
        access_kit::showMessage(this, ZeltoI18n::pick(QStringLiteral("پاشەکەوتکردن سەرکەوتوو نەبوو: "), QStringLiteral("تعذر الحفظ: "),
                                                      QStringLiteral("ذخیره انجام نشد: "), QStringLiteral("Could not save the estimate: "), QStringLiteral("Teklif kaydedilemedi: "))
                                          + ZeltoServiceMessages::shown(error));
        return;
    }
    if (guard)
        accept();
}
