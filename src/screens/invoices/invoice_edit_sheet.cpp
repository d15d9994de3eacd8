// The invoice editor and its product picker.

#include "screens/invoices/invoice_sheets.h"

#include "core/i18n/stored_words.h"
#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "models/invoice_rules.h"
#include "screens/invoices/invoices_screen.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"
#include "widgets/date_field.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace invoice_centre;
namespace glyph = invoice_ui::glyph;

namespace {

// HexArgb writes the colour as #AARRGGBB, a form Qt style sheets accept. The default name() would
// leave out the alpha, and the faint panel fills and borders built from tinted() would lose their
// transparency.
QString rgba(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// The tip is translated once, when the button is made. The line tiles get new buttons at each
// rebuild(), so their tips are looked up again then.
QToolButton *iconButton(char16_t icon, const QString &kurdishTip, QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    icons::setButtonIcon(button, icon, ZeltoColors::muted, 18);
    button->setToolTip(tr_(kurdishTip));
    button->setFixedSize(32, 32);
    return button;
}

// The formatted amount is also kept as the dynamic property "value", so a row found by its object
// name gives up its amount without a search through its labels. Emphasis changes size, weight and
// colour together and is used for the new total.
QWidget *totalRow(const QString &kurdishLabel, const QString &value, bool emphasis, QWidget *parent, const QString &name)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    row->setProperty("value", value);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(invoice_ui::text(kurdishLabel, row, emphasis ? 1.15 : 1.0, emphasis));
    layout->addStretch(1);
    layout->addWidget(invoice_ui::plain(value, row, emphasis ? 1.15 : 1.0, true, emphasis ? kGold : QColor()));
    return row;
}

// A number field with its unit after it (the currency's compact label, or "%"), on a decimal keyboard.
QWidget *withSuffix(QLineEdit *field, const QString &suffix, QWidget *parent, const QString &name)
{
    // This is a hint to on-screen keyboards, not a validator: a hardware keyboard can still enter
    // letters. Code that reads such a field has to parse the text and cope with a failed parse.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The field arrives as a child of the sheet or of a line tile. From here the box owns it, so
    // deleting a tile takes the box, the field and the unit label with it.
    field->setParent(box);
    row->addWidget(field, 1);
    auto *unit = invoice_ui::plain(suffix, box, 0.9, false, ZeltoColors::muted);
    unit->setObjectName(name);
    unit->setWordWrap(false);
    row->addWidget(unit);
    return box;
}

} // namespace

// Builds the fixed part of the form once. Afterwards only two areas are redrawn: the line tiles by
// rebuild() and the totals box by refreshTotals(). The lines can be edited here, while keptLines
// only count towards the totals and are written back unchanged by save().
InvoiceEditSheet::InvoiceEditSheet(InvoiceDetailsSheet &details, QList<SaleItem> lines, QList<SaleItem> keptLines)
    : invoice_ui::Sheet(&details, QStringLiteral("invoiceEditSheet"), 860)
    , m_details(&details)
    , m_screen(details.screen())
    , m_invoice(details.invoice())
    , m_lines(std::move(lines))
    , m_keptLines(std::move(keptLines))
    , m_date(details.invoice().date)
{
    AppState &state = m_screen.appState();
    QVBoxLayout *column = this->column();

    auto *header = new QHBoxLayout;
    auto *back = new QPushButton(QString(), this);
    icons::setButtonIcon(back, glyph::back, ZeltoColors::muted, 20);
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(tr_(QStringLiteral("گەڕانەوە بۆ وەسڵ")));
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    auto *home = new QPushButton(QString(), this);
    icons::setButtonIcon(home, glyph::home, ZeltoColors::muted, 20);
    home->setObjectName(QStringLiteral("homeButton"));
    home->setToolTip(tr_(QStringLiteral("پەڕەی سەرەکی وەسڵەکان")));
    // Leaves both sheets. The pointer is copied to a local before close(), so no member of this
    // sheet is read afterwards, and the QPointer turns null if the details sheet is destroyed in
    // the meantime.
    connect(home, &QPushButton::clicked, this, [this] {
        QPointer<InvoiceDetailsSheet> details = m_details;
        close();
        if (details)
            details->close();
    });
    header->addWidget(back);
    auto *titles = new QVBoxLayout;
    titles->addWidget(invoice_ui::text(ZELTO_I18N("دەستکاری وەسڵ"), this, 1.2, true));
    titles->addWidget(invoice_ui::plain(m_invoice.invoiceNo, this, 0.9, false, ZeltoColors::muted));
    header->addLayout(titles, 1);
    header->addWidget(home);
    column->addLayout(header);
    // Widgets put in this list are disabled by save() while it writes and enabled again if the
    // write fails. The save button stays out of it because its state also depends on the totals.
    m_lockedWhileSaving << back << home;

    column->addWidget(invoice_ui::text(ZELTO_I18N("کڕیار، بەروار، داشکاندن، باج، کاڵا، بڕ و نرخ دەستکاری بکە. کۆگا و کۆی وەسڵ "
                                                  "خۆکارانە نوێ دەکرێنەوە."),
                                       this, 0.9, false, ZeltoColors::muted));

    column->addWidget(invoice_ui::text(ZELTO_I18N("کڕیار / Bill To"), this, 0.85, false, ZeltoColors::muted));
    m_customer = new QComboBox(this);
    m_customer->setObjectName(QStringLiteral("customerBox"));
    // The cash entry sits at index 0 and carries -1 as its data. save() treats a negative value as
    // no customer, so real ids have to be zero or above.
    m_customer->addItem(QStringLiteral("Cash Customer / بێ کڕیار"), qint64(-1));
    for (const Customer &customer : state.customers) {
        // A customer without an id is left out, since the entry's data is how save() finds the
        // customer again.
        if (customer.id)
            m_customer->addItem(customer.name, *customer.id);
    }
    // Three cases meet here. An invoice without a customer gives 0, the cash entry. With listed
    // ids 4, 9 and 7, customer 7 gives 3, because the cash entry comes first. A customer no longer
    // in the list gives -1, which the next line raises to 0, so the cash entry is shown and, as
    // the test below fails, stays selectable.
    const int current = m_invoice.customerId ? m_customer->findData(*m_invoice.customerId) : 0;
    m_customer->setCurrentIndex(std::max(current, 0));
    // The store keeps the customer of an invoice that is given none, so on a customer's invoice
    // the cash entry cannot be chosen: the invoice would keep the customer under the cash name.
    if (current > 0) {
        // A combo box uses a QStandardItemModel unless it is given another model. The cast keeps
        // this harmless if that changes: the entry would then simply stay enabled.
        if (auto *entries = qobject_cast<QStandardItemModel *>(m_customer->model()))
            entries->item(0)->setEnabled(false);
    }
    column->addWidget(m_customer);
    m_lockedWhileSaving << m_customer;

    auto *dateRow = new QHBoxLayout;
    // The label holds a function, not a finished text. Each retranslate() runs it again and reads
    // m_date as it is at that moment.
    auto *dateLabel = new Text([this] { return tr_(QStringLiteral("بەرواری وەسڵ: ")) + format::dateText(m_date); }, this);
    dateLabel->setObjectName(QStringLiteral("dateLabel"));
    auto *dateEdit = new DateField(m_date.date(), this);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    dateEdit->setMinimumDate(QDate(2000, 1, 1));
    // 315360000 seconds are 3650 days of 86400 seconds, so the latest date is a few days short of
    // ten calendar years from now.
    dateEdit->setMaximumDate(core::Clock::now().addSecs(315360000).date());
    // Connected after the range is set, because narrowing the range can move the field's date and
    // emit dateChanged, which would replace m_date without the user touching it. Inside the
    // handler m_date has to change first, since retranslate() reads it.
    connect(dateEdit, &QDateEdit::dateChanged, this, [this, dateLabel](const QDate &date) {
        setChosenDate(date);
        dateLabel->retranslate();
    });
    dateRow->addWidget(dateLabel, 1);
    dateRow->addWidget(dateEdit);
    column->addLayout(dateRow);
    m_lockedWhileSaving << dateEdit;

    auto *amounts = new QHBoxLayout;
    auto *discountColumn = new QVBoxLayout;
    discountColumn->addWidget(invoice_ui::text(ZELTO_I18N("داشکاندن"), this, 0.85, false, ZeltoColors::muted));
    m_discount = new QLineEdit(initialDiscountText(m_invoice), this);
    m_discount->setObjectName(QStringLiteral("discountField"));
    discountColumn->addWidget(withSuffix(m_discount, format::currencyCompactLabel(m_invoice.currency), this,
                                         QStringLiteral("discountSuffix")));
    auto *taxColumn = new QVBoxLayout;
    taxColumn->addWidget(invoice_ui::text(ZELTO_I18N("باج %"), this, 0.85, false, ZeltoColors::muted));
    m_tax = new QLineEdit(initialTaxPercentText(m_invoice), this);
    m_tax->setObjectName(QStringLiteral("taxField"));
    taxColumn->addWidget(withSuffix(m_tax, QStringLiteral("%"), this, QStringLiteral("taxSuffix")));
    amounts->addLayout(discountColumn);
    amounts->addLayout(taxColumn);
    column->addLayout(amounts);
    // Discount and tax do not alter the line tiles, so these edits redraw the totals box and leave
    // the tiles alone. The starting texts were passed to the constructors, so they do not trigger
    // this.
    connect(m_discount, &QLineEdit::textChanged, this, [this] { refreshTotals(); });
    connect(m_tax, &QLineEdit::textChanged, this, [this] { refreshTotals(); });

    const QString currency = m_invoice.currency;
    // The currency is captured by value, so the text can be built again later without reaching
    // back into the sheet.
    column->addWidget(new Text([currency] {
        return tr_(QStringLiteral("دراوی وەسڵ: ")) + currency + QLatin1Char(' ') + tr_(QStringLiteral("• نرخی مێژوویی پارێزراوە"));
    }, this));
    // Kept lines get no tile, so without this note the subtotal could look larger than the sum of
    // the lines on screen.
    if (!m_keptLines.isEmpty())
        column->addWidget(invoice_ui::text(ZELTO_I18N("ئەم وەسڵە کاڵای تێدایە کە لە لیستی کاڵا چالاکەکاندا نییە؛ وەک خۆی دەمێنێتەوە."),
                                           this, 0.9, false, kOrange));

    auto *addPanel = new QFrame(this);
    addPanel->setObjectName(QStringLiteral("addPanel"));
    addPanel->setStyleSheet(QStringLiteral("QFrame#addPanel { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                .arg(rgba(tinted(kGold, 0.07)), rgba(tinted(kGold, 0.3))));
    auto *addRow = new QHBoxLayout(addPanel);
    auto *addTexts = new QVBoxLayout;
    addTexts->addWidget(invoice_ui::text(ZELTO_I18N("زیادکردنی کاڵا بۆ وەسڵ"), addPanel, 1.0, true));
    addTexts->addWidget(invoice_ui::text(ZELTO_I18N("وەک دروستکردنی وەسڵ: گەڕان، ستۆک، نرخ و گروپ"), addPanel, 0.85, false,
                                         ZeltoColors::muted));
    addRow->addLayout(addTexts, 1);
    m_pick = invoice_ui::actionButton(ZELTO_I18N("هەڵبژێرە"), kGold, true, glyph::add, addPanel, QStringLiteral("pickButton"));
    connect(m_pick, &QPushButton::clicked, this, [this] { pickProduct(); });
    addRow->addWidget(m_pick);
    column->addWidget(addPanel);
    m_lockedWhileSaving << m_pick;

    // An initially empty host for the tiles. Its place in the column is fixed here, so rebuild()
    // can empty and refill it without disturbing the widgets around it.
    m_linesHost = new QWidget(this);
    m_linesLayout = new QVBoxLayout(m_linesHost);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_linesHost);

    m_totalsHost = new QFrame(this);
    m_totalsHost->setObjectName(QStringLiteral("totalsBox"));
    m_totalsHost->setStyleSheet(QStringLiteral("QFrame#totalsBox { border: 1px solid %1; border-radius: 14px; }")
                                    .arg(rgba(tinted(kGold, 0.35))));
    m_totalsLayout = new QVBoxLayout(m_totalsHost);
    column->addWidget(m_totalsHost);

    // Created once and then shown or hidden by refreshTotals(), according to whether the new total
    // falls below what has been paid.
    m_warning = invoice_ui::text(ZELTO_I18N("کۆی نوێ نابێت لە پارەی وەرگیراو کەمتر بێت."), this, 0.95, true, kRed);
    m_warning->setObjectName(QStringLiteral("paidWarning"));
    column->addWidget(m_warning);

    m_save = invoice_ui::actionButton(ZELTO_I18N("پاشەکەوتکردنی دەستکارییەکان"), kGold, true, glyph::check, this,
                                      QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(m_save);
    column->addWidget(invoice_ui::text(ZELTO_I18N("پاراستن: وەسڵی پارەدراو دەستکاری دەکرێت بە مەرجێک کۆی نوێ لە پارەی وەرگیراو "
                                                  "کەمتر نەبێت؛ Credit Note هەر قفڵ دەمێنێت."),
                                       this, 0.85, false, ZeltoColors::muted));
    resize(820, 900);
    // Has to come last: rebuild() ends in refreshTotals(), which uses the totals layout, the
    // warning and the save button, so those must exist by now.
    rebuild();
}

// Stores the picked day at local midnight. An invoice of 14:30 moved to another day becomes 00:00
// of that day, while one whose date is never changed keeps its original time.
void InvoiceEditSheet::setChosenDate(const QDate &date)
{
    m_date = QDateTime(date, QTime(0, 0));
}

// Worked out afresh from the lines and the raw field texts on each call, with nothing cached.
// refreshTotals() and save() both use it, so the amounts on screen and the amounts written follow
// the same calculation.
EditTotals InvoiceEditSheet::totals() const
{
    return editTotals(m_lines, m_discount->text(), m_tax->text(), m_invoice, m_keptLines);
}

// The list itself is changed by addPickedProduct(). The tiles are then rebuilt because their
// handlers hold line indexes that have to match the list.
void InvoiceEditSheet::addProduct(const Product &product)
{
    addPickedProduct(m_lines, product);
    rebuild();
}

void InvoiceEditSheet::pickProduct()
{
    // The picker calls back after it has closed itself, when this editor may be gone too. The
    // guarded pointer turns a late pick into nothing instead of a call on a destroyed sheet.
    QPointer<InvoiceEditSheet> guard(this);
    auto *picker = new ProductPickerSheet(this, m_screen.appState(), m_invoice, [guard](const Product &product) {
        if (guard)
            guard->addProduct(product);
    });
    picker->present();
}

// Throws away the tiles and makes new ones from m_lines. The handlers of a tile capture its index,
// which is valid only until the list is reordered or shortened, so any code that changes the order
// or number of lines has to call this afterwards.
void InvoiceEditSheet::rebuild()
{
    access_kit::clearLayout(m_linesLayout);
    // Line prices are held in base IQD. This one rate is used both to show them in the invoice
    // currency and to turn a typed price back, so the two directions agree.
    const double rate = displayRate(m_invoice);
    const QString currency = m_invoice.currency;
    if (m_lines.isEmpty())
        m_linesLayout->addWidget(new EmptyState(glyph::inventory, ZELTO_I18N("لانیکەم یەک کاڵا زیاد بکە"), QString(), QString(), {},
                                                m_linesHost));
    const int last = int(m_lines.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const SaleItem &line = m_lines[i];
        auto *tile = new QFrame(m_linesHost);
        tile->setObjectName(QStringLiteral("editLine"));
        tile->setStyleSheet(QStringLiteral("QFrame#editLine { border: 1px solid %1; border-radius: 14px; }")
                                .arg(rgba(tinted(ZeltoColors::muted, 0.35))));
        auto *tileColumn = new QVBoxLayout(tile);
        auto *top = new QHBoxLayout;
        auto *names = new QVBoxLayout;
        auto *name = invoice_ui::plain(line.product.name, tile, 1.0, true);
        name->setWordWrap(false);
        name->setElided(true);
        names->addWidget(name);
        QString unit = ZeltoStoredWords::text(line.effectiveUnitLabel());
        // A unit holding several base units also shows its size: a carton with factor 12 of a
        // product counted in pieces reads "carton • ×12 piece". A factor of 1 adds nothing.
        if (line.unitFactor > 1)
            unit += QStringLiteral(" • ×") + format::money(line.unitFactor) + QLatin1Char(' ') + ZeltoStoredWords::text(line.product.unitLabel);
        if (!line.serialNumbers.isEmpty())
            unit += QStringLiteral(" • ") + QString::number(line.serialNumbers.size()) + QStringLiteral(" serial");
        names->addWidget(new Text([unit] { return tr_(QStringLiteral("یەکە: ")) + unit; }, tile));
        top->addLayout(names, 1);
        QToolButton *up = iconButton(glyph::arrowUp, ZELTO_I18N("بۆ سەرەوە"), tile, QStringLiteral("moveUp"));
        QToolButton *down = iconButton(glyph::arrowDown, ZELTO_I18N("بۆ خوارەوە"), tile, QStringLiteral("moveDown"));
        QToolButton *position = iconButton(glyph::more, ZELTO_I18N("ڕێکخستنی شوێنی کاڵا"), tile, QStringLiteral("positionMenu"));
        QToolButton *remove = iconButton(glyph::deleteForever, ZELTO_I18N("سڕینەوەی کاڵا [remove item]"), tile, QStringLiteral("removeLine"));
        // Up needs a line above and down a line below, which keeps swapItemsAt() within the list.
        // With a single line both are disabled.
        up->setEnabled(i > 0);
        down->setEnabled(i < last);
        // setMenu() does not take ownership, so the menu is made a child of its button and is
        // deleted together with the tile.
        auto *menu = new QMenu(position);
        QAction *toTop = menu->addAction(tr_(QStringLiteral("بیبە بۆ یەکەم")));
        QAction *toEnd = menu->addAction(tr_(QStringLiteral("بیبە بۆ کۆتایی")));
        toTop->setEnabled(i > 0);
        toEnd->setEnabled(i < last);
        position->setMenu(menu);
        position->setPopupMode(QToolButton::InstantPopup);
        // Runs a change and the rebuild after the current signal has returned. rebuild() clears
        // away the very button that was clicked, which must not happen while that button is still
        // emitting. With the sheet as context, a queued call is dropped if the sheet is destroyed
        // first.
        const auto later = [this](auto change) {
            QMetaObject::invokeMethod(this, [this, change] {
                change();
                rebuild();
            }, Qt::QueuedConnection);
        };
        // Up and down swap two neighbours, while the menu entries move one line past the others
        // and keep their order. Taking C of A, B, C, up gives A, C, B and the move to the first
        // place gives C, A, B.
        connect(up, &QToolButton::clicked, this, [this, i, later] { later([this, i] { m_lines.swapItemsAt(i, i - 1); }); });
        connect(down, &QToolButton::clicked, this, [this, i, later] { later([this, i] { m_lines.swapItemsAt(i, i + 1); }); });
        connect(toTop, &QAction::triggered, this, [this, i, later] { later([this, i] { m_lines.move(i, 0); }); });
        connect(toEnd, &QAction::triggered, this, [this, i, later] { later([this, i] { m_lines.move(i, m_lines.size() - 1); }); });
        connect(remove, &QToolButton::clicked, this, [this, i, later] { later([this, i] { m_lines.removeAt(i); }); });
        top->addWidget(up);
        top->addWidget(down);
        top->addWidget(position);
        top->addWidget(remove);
        tileColumn->addLayout(top);

        auto *bottom = new QHBoxLayout;
        auto *minus = new QToolButton(tile);
        minus->setObjectName(QStringLiteral("minusButton"));
        minus->setText(QStringLiteral("−"));
        // The step down stops at 1: from 2 it goes to 1 and the button is then disabled. Taking a
        // line off the invoice is left to the remove button.
        minus->setEnabled(line.qty > 1);
        auto *quantity = invoice_ui::plain(format::money(line.qty), tile, 1.0, true);
        quantity->setObjectName(QStringLiteral("quantityText"));
        quantity->setWordWrap(false);
        auto *plus = new QToolButton(tile);
        plus->setObjectName(QStringLiteral("plusButton"));
        plus->setText(QStringLiteral("+"));
        connect(minus, &QToolButton::clicked, this, [this, i, later] { later([this, i] { m_lines[i].qty -= 1; }); });
        connect(plus, &QToolButton::clicked, this, [this, i, later] { later([this, i] { m_lines[i].qty += 1; }); });
        auto *price = new QLineEdit(format::money(format::fromBaseIqd(line.unitPrice, currency, rate)), tile);
        price->setObjectName(QStringLiteral("priceField"));
        price->setAlignment(Qt::AlignCenter);
        price->setPlaceholderText(tr_(QStringLiteral("نرخ")));
        price->setToolTip(tr_(QStringLiteral("نرخ")));
        auto *priceColumn = new QVBoxLayout;
        priceColumn->setSpacing(2);
        auto *priceLabel = invoice_ui::text(ZELTO_I18N("نرخ"), tile, 0.8, false, ZeltoColors::muted);
        priceLabel->setObjectName(QStringLiteral("priceLabel"));
        priceLabel->setAlignment(Qt::AlignCenter);
        priceColumn->addWidget(priceLabel);
        // textEdited fires for typing but not for text set by code, so a price nobody touches
        // keeps its exact stored base value. A text that does not parse, or a negative number,
        // leaves the last accepted price in place. Only the totals are redrawn here, because a
        // rebuild would replace the field and lose the cursor in the middle of typing.
        connect(price, &QLineEdit::textEdited, this, [this, i, currency, rate](const QString &typed) {
            const auto value = parseTypedNumber(typed);
            if (value && *value >= 0 && i < m_lines.size()) {
                m_lines[i].unitPrice = format::toBaseIqd(currency, *value, rate);
                refreshTotals();
            }
        });
        // Enter or loss of focus ends the edit. The rebuild then brings the tile's own line total
        // up to date and replaces a text that was not accepted with the price still held by the
        // line. It is queued because it removes the field that is emitting this signal.
        connect(price, &QLineEdit::editingFinished, this, [this] {
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
        // The product is taken in base IQD and converted once, so the price as formatted in the
        // field does not enter into it.
        auto *lineTotal = invoice_ui::plain(format::money(format::fromBaseIqd(line.qty * line.unitPrice, currency, rate))
                                                + QLatin1Char('\n') + currency,
                                            tile, 1.0, true, kGold);
        lineTotal->setObjectName(QStringLiteral("lineTotal"));
        bottom->addWidget(minus);
        bottom->addWidget(quantity);
        bottom->addWidget(plus);
        priceColumn->addWidget(withSuffix(price, format::currencyCompactLabel(currency), tile, QStringLiteral("priceSuffix")));
        bottom->addLayout(priceColumn, 1);
        bottom->addWidget(lineTotal);
        tileColumn->addLayout(bottom);
        m_linesLayout->addWidget(tile);
    }
    refreshTotals();
}

// Redraws the totals box and sets the warning and the save button from the same result. It can run
// directly inside a field's signal, unlike rebuild(), because the fields lie outside the box it
// clears.
void InvoiceEditSheet::refreshTotals()
{
    access_kit::clearLayout(m_totalsLayout);
    const EditTotals t = totals();
    const auto money = [this](double amount) { return invoiceMoney(m_invoice, amount); };
    m_totalsLayout->addWidget(totalRow(ZELTO_I18N("کۆی کاڵاکان"), money(t.subtotal), false, m_totalsHost, QStringLiteral("subtotalRow")));
    if (t.discount > 0)
        m_totalsLayout->addWidget(totalRow(ZELTO_I18N("داشکاندن"), format::signedAmount(QStringLiteral("- "), money(t.discount)), false, m_totalsHost,
                                           QStringLiteral("discountRow")));
    // The test is on the percentage, not the amount, so a tax that works out at 0 still shows its
    // row as long as a rate is entered.
    if (t.taxPercent > 0)
        m_totalsLayout->addWidget(totalRow(ZELTO_I18N("باج"), money(t.tax), false, m_totalsHost, QStringLiteral("taxRow")));
    auto *line = new QFrame(m_totalsHost);
    line->setFrameShape(QFrame::HLine);
    m_totalsLayout->addWidget(line);
    m_totalsLayout->addWidget(totalRow(ZELTO_I18N("کۆی نوێ"), money(t.total), true, m_totalsHost, QStringLiteral("newTotalRow")));
    if (m_invoice.paid > 0) {
        const QString paid = money(m_invoice.paid);
        m_totalsLayout->addWidget(new Text([paid] { return tr_(QStringLiteral("پارەی وەرگیراو: ")) + paid; }, m_totalsHost));
    }
    m_warning->setVisible(totalBelowPaid(t, m_invoice.paid));
    // The single place that decides whether saving is possible after an edit. m_saving is part of
    // the decision, so a redraw during a write goes through the same test.
    m_save->setEnabled(canSaveEdit(m_lines, m_saving, t, m_invoice.paid));
}

// Checks the edit, asks for approval, locks the form, writes, reloads the state and closes both
// sheets. A refusal before the lock leaves the form untouched, and a failed write unlocks it with
// the edits still in place.
void InvoiceEditSheet::save()
{
    const EditTotals t = totals();
    // The same test that enables the button, repeated because save() can also be reached by a
    // direct call.
    if (!canSaveEdit(m_lines, m_saving, t, m_invoice.paid))
        return;
    AppState &state = m_screen.appState();
    // Asked before m_saving is set and before anything is disabled, so a declined approval needs
    // no cleanup.
    const auto approval = invoice_ui::askManagerApproval(this, state);
    if (!approval)
        return;
    m_saving = true;
    for (QWidget *widget : m_lockedWhileSaving)
        widget->setEnabled(false);
    m_save->setEnabled(false);
    m_save->setText(tr_(QStringLiteral("چاوەڕێبە...")));
    invoice_ui::showBusy(m_save, true);

    // Lines of products no longer in the active catalogue stay on the invoice as they are.
    const QList<SaleItem> items = m_lines + m_keptLines;
    // Stays empty unless the chosen customer is found in the loop below.
    std::optional<qint64> customerId;
    // No customer chosen: "Cash Customer", or the invoice's own name when it has a customer the
    // list no longer holds (the store keeps that customer).
    QString customerName = m_invoice.customerId ? m_invoice.customerName.text() : QStringLiteral("Cash Customer");
    // The cash entry yields -1 here, which the test in the loop rejects.
    const qint64 chosen = m_customer->currentData().toLongLong();
    // The id is looked up in the current customer list instead of being passed on directly, which
    // also supplies the matching name. If the customer has left the list since the form was built,
    // the id stays empty and the fallback name above is used.
    for (const Customer &customer : state.customers) {
        if (chosen >= 0 && customer.id == chosen) {
            customerId = customer.id;
            customerName = customer.name;
        }
    }
    // A failure of the write arrives as an exception. The handler undoes the locking step by step
    // and returns, so the sheet stays open for another try.
    try {
        state.database.updateInvoiceItems(customerId, customerName, m_invoice, m_date, items, t.discount, t.taxPercent, *approval);
    } catch (const std::exception &error) {
        m_saving = false;
        for (QWidget *widget : m_lockedWhileSaving)
            widget->setEnabled(true);
        m_save->setText(tr_(QStringLiteral("پاشەکەوتکردنی دەستکارییەکان")));
        invoice_ui::showBusy(m_save, false);
        // Decides the button's state from the totals instead of simply enabling it. m_saving has
        // to be false by now, since it is one of the inputs of that decision.
        refreshTotals();
        MessageBar::showRaw(this, tr_(QStringLiteral("نەتوانرا وەسڵەکە نوێ بکرێتەوە:")) + QLatin1Char(' ') + invoice_ui::fullError(error),
                            true);
        return;
    }
    // The invoice is already written at this point, so both sheets close whatever the reload
    // returns. The result only decides whether the success message appears.
    const bool reloaded = invoice_sheets::reloadAfterWrite(state, &m_screen);
    QPointer<InvoiceDetailsSheet> details = m_details;
    close();
    if (details)
        details->close();
    // Shown on the invoices screen, because both sheets have just been told to close and could not
    // carry a message.
    if (reloaded)
        MessageBar::show(&m_screen, QStringLiteral("وەسڵەکە بە سەرکەوتوویی دەستکاری کرا؛ کۆگا و کۆی گشتی نوێکرانەوە."));
}

// ---- Product picker ----

ProductPickerSheet::ProductPickerSheet(QWidget *anchor, AppState &state, const InvoiceRecord &invoice,
                                       std::function<void(const Product &)> onPicked)
    : invoice_ui::Sheet(anchor, QStringLiteral("productPickerSheet"), 760)
    , m_state(state)
    , m_invoice(invoice)
    , m_onPicked(std::move(onPicked))
{
    QVBoxLayout *column = this->column();
    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(glyph::inventory, kGold, 22, this));
    auto *titles = new QVBoxLayout;
    titles->addWidget(invoice_ui::text(ZELTO_I18N("هەڵبژاردنی کاڵا بۆ وەسڵ"), this, 1.1, true));
    titles->addWidget(invoice_ui::text(ZELTO_I18N("گەڕان بە ناو، SKU، گروپ یان وەسف"), this, 0.85, false, ZeltoColors::muted));
    header->addLayout(titles, 1);
    // This local hides the member function close() for the rest of the constructor, which is why
    // the connection names &QWidget::close in full.
    auto *close = new QPushButton(QString(), this);
    icons::setButtonIcon(close, glyph::close, ZeltoColors::muted, 20);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(tr_(QStringLiteral("گەڕانەوە")));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(invoice_ui::text(ZELTO_I18N("گەڕان بۆ کاڵا"), this, 0.85, false, ZeltoColors::muted));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setPlaceholderText(tr_(QStringLiteral("ناو / SKU / گروپ")));
    m_search->setClearButtonEnabled(true);
    // Each change of the text, including the clear button, builds the list again from the start.
    connect(m_search, &QLineEdit::textChanged, this, [this] { refill(); });
    column->addWidget(m_search);
    auto *host = new QWidget(this);
    m_list = new QVBoxLayout(host);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(7);
    column->addWidget(host);
    column->addStretch(1);
    setHeightShare(0.86);
    // The first fill runs with an empty search text, so the picker opens with whatever
    // pickerProducts() gives for no filter.
    refill();
    m_search->setFocus();
}

// Replaces the rows with the products that match the search text. A search without a match shows
// the empty state and leaves m_rows empty.
void ProductPickerSheet::refill()
{
    access_kit::clearLayout(m_list);
    // These pointers refer to the buttons just cleared from the layout, so they have to go at the
    // same moment.
    m_rows.clear();
    const QList<Product> products = pickerProducts(m_state.products, m_search->text());
    if (products.isEmpty()) {
        m_list->addWidget(new EmptyState(glyph::inventory, ZELTO_I18N("هیچ کاڵایەک نەدۆزرایەوە"), QString(), QString(), {}, this));
        return;
    }
    const double rate = displayRate(m_invoice);
    for (const Product &product : products) {
        // A product with stock 0 or below is still listed, but its row is disabled and marked
        // unavailable, so the user sees that it exists and why it cannot be added.
        const bool available = product.stock > 0;
        const QString details = QStringList{product.sku, product.category, format::money(product.stock)}.join(QStringLiteral(" • "))
            + QLatin1Char(' ') + ZeltoStoredWords::text(product.unitLabel);
        const QString price = format::transactionMoney(product.salePrice, m_invoice.currency, rate);
        auto *row = new QPushButton(m_list->parentWidget());
        row->setObjectName(QStringLiteral("productRow"));
        // The id is read without a test, so pickerProducts() must return only products that have
        // one.
        row->setProperty("productId", *product.id);
        row->setEnabled(available);
        row->setMinimumHeight(64);
        auto *layout = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        texts->addWidget(invoice_ui::plain(product.name, row, 1.0, true));
        texts->addWidget(invoice_ui::plain(details, row, 0.85, false, ZeltoColors::muted));
        layout->addLayout(texts, 1);
        auto *end = new QVBoxLayout;
        end->addWidget(invoice_ui::plain(price, row, 0.95, true, kGold));
        end->addWidget(available ? invoice_ui::text(ZELTO_I18N("زیاد بکە"), row, 0.85, false, kGreen)
                                 : invoice_ui::text(ZELTO_I18N("بەردەست نییە"), row, 0.85, false, kRed));
        layout->addLayout(end);
        // The row outlives the local product list of this function, so its handler needs its own
        // copy, not the loop reference.
        const Product picked = product;
        // The callback is copied first so that no member of the picker is needed after close().
        // The picker closes before the callback runs, so the editor rebuilds its lines with the
        // picker already dismissed.
        connect(row, &QPushButton::clicked, this, [this, picked] {
            const auto onPicked = m_onPicked;
            close();
            if (onPicked)
                onPicked(picked);
        });
        m_list->addWidget(row);
        m_rows.append(row);
    }
}

namespace invoice_sheets {

// Decides whether an invoice may be edited before the editor opens. It stops on an invoice without
// an id, on a recorded credit note, on a failed load and on a line that cannot be rewritten, then
// splits the stored lines into editable and kept ones.
void editInvoice(InvoiceDetailsSheet &details)
{
    const InvoiceRecord invoice = details.invoice();
    if (!invoice.id)
        return;
    AppState &state = details.screen().appState();
    // Runs on the credit notes already in memory, so a refused invoice costs no database read. One
    // matching note is enough to stop.
    for (const CreditNoteRecord &note : state.creditNotes) {
        if (note.invoiceId == *invoice.id) {
            MessageBar::show(&details, QStringLiteral("ئەم وەسڵە Credit Note / گەڕاندنەوەی تۆمارکراوی هەیە؛ سەرەتا ئەو تۆمارە چارەسەر "
                                                      "بکە پاشان وەسڵ دەستکاری بکە."));
            return;
        }
    }
    QPointer<InvoiceDetailsSheet> guard(&details);
    QList<SaleItem> stored;
    try {
        // The lines come from the database at this moment, so the editor starts from what is
        // stored.
        stored = state.database.getInvoiceItems(*invoice.id);
    } catch (const std::exception &error) {
        MessageBar::showRaw(&details, tr_(QStringLiteral("نەتوانرا وەسڵەکە نوێ بکرێتەوە:")) + QLatin1Char(' ') + invoice_ui::fullError(error),
                            true);
        return;
    }
    // The details sheet may have gone during the load, and the reference would then be dangling.
    // It is checked here before details is used again.
    if (!guard)
        return;
    // A line the rewrite refuses (labour on a service invoice, the line of a recurring document) is
    // said before the owner works on the invoice, not after the save.
    for (const SaleItem &item : stored) {
        if (!invoice_rules::isRewritableLine(item)) {
            // This error is never thrown. It is built so that the refusal goes through the same
            // message lookup as a service error and reads alike.
            const ArgumentError refused(QStringLiteral("Invalid invoice item"));
            QString text = tr_(QStringLiteral("نەتوانرا وەسڵەکە نوێ بکرێتەوە:")) + QLatin1Char(' ')
                + ZeltoServiceMessages::shownWithoutPrefix(refused);
            // Names the line that caused the refusal, if it has a name. The check ends at the
            // first such line, so further ones are not listed.
            if (!item.product.name.trimmed().isEmpty())
                text += QStringLiteral(" \u2022 ") + item.product.name.trimmed();
            MessageBar::showRaw(&details, text, true);
            return;
        }
    }
    // Indexes the products by id, so that each stored line can be matched without walking the
    // product list again.
    QHash<qint64, Product> catalogue;
    for (const Product &product : state.products) {
        if (product.id)
            catalogue.insert(*product.id, product);
    }
    QList<SaleItem> lines;
    QList<SaleItem> kept;
    // Lines whose product is in the list become editable and the others are kept aside. save()
    // appends the kept lines after the editable ones, so an invoice A, B, C with B kept is written
    // as A, C, B.
    for (const SaleItem &item : stored) {
        if (!catalogue.contains(*item.product.id)) {
            kept.append(item);
            continue;
        }
        SaleItem line = item;
        // The product details are refreshed from the current list, while quantity, unit price and
        // serial numbers stay as stored.
        line.product = catalogue.value(*item.product.id);
        // Read from the stored item, not from the line whose product was just replaced, so a unit
        // renamed in the product list since then does not change the unit on this invoice.
        line.unitLabel = item.effectiveUnitLabel();
        lines.append(line);
    }
    auto *sheet = new InvoiceEditSheet(details, lines, kept);
    sheet->present();
}

} // namespace invoice_sheets
