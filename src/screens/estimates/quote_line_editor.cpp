/*
 * Builds one editable row of a quotation and reports every outcome through the callbacks in
 * m_actions. The row keeps its own copy of the line in m_line, with the unit price in base IQD,
 * while the price field shows the quote's currency. Typing reaches _apply directly; the plus and
 * minus buttons go through _step, which rewrites the quantity field and then calls _apply. _apply
 * reads the fields back, updates the copy and the total, and calls change, or calls remove when
 * the quantity is not positive. Moving and deleting are left entirely to the callbacks.
 */
#include "screens/estimates/quote_line_editor.h"

#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/customers/sheet_kit.h"
#include "screens/estimates/quote_rules.h"
#include "widgets/icon.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainterPath>
#include <QRegion>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace sheet_kit;

// The product's picture, 47 × 47 with rounded corners: a stored image data URI, else (a web
// address included, never fetched) the placeholder.
QWidget *quoteProductPhoto(const Product &product, QWidget *parent)
{
    constexpr int side = 47;
    // Sets its own object name, which the naming step further down relies on to tell a placeholder
    // from a picture.
    const auto placeholder = [](QWidget *owner) {
        QLabel *box = icons::label(icons::glyph::inventory, kGrey, 22, owner);
        box->setObjectName(QStringLiteral("quotePhotoPlaceholder"));
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(QStringLiteral("background: rgba(124, 135, 153, 40); border-radius: 11px;"));
        return box;
    };
    const QString path = product.imagePath.trimmed();
    QWidget *photo = nullptr;
    // Both tests must pass: "data:image/png;base64,AAAA" is shown as a picture, while
    // "data:image/png" without a comma gets the placeholder. The prefix test is case-sensitive.
    if (path.startsWith(QLatin1String("data:image/")) && path.contains(QLatin1Char(','))) {
        photo = new SafeDataUriImage(path, SafeDataUriImage::Fit::cover, 220, 220, 1126400, placeholder(nullptr), parent);
    } else {
        photo = placeholder(parent);
    }
    // A name that is already set is kept, so the plain placeholder stays findable as
    // quotePhotoPlaceholder.
    if (photo->objectName().isEmpty())
        photo->setObjectName(QStringLiteral("quoteProductPhoto"));
    photo->setFixedSize(side, side);
    // The mask cuts the widget itself, since a style sheet radius would not clip a painted
    // picture. It is computed for the fixed size set just above, so both must use the same side.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, side, side), 11, 11);
    photo->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    return photo;
}


// The rate and currency are fixed for the life of the row. The actions parameter is moved into
// m_actions, so the body must read the callbacks from the member; the parameter is left
// unspecified after the move.
QuoteLineEditor::QuoteLineEditor(const SaleItem &line, const QString &currency, double estimateRate, Actions actions,
                                 QWidget *parent)
    : QFrame(parent), m_line(line), m_currency(currency), m_rate(estimateRate), m_actions(std::move(actions))
{
    // The style sheet selects by this name. Labels are QFrames too, so a bare QFrame rule would
    // draw the border and background around each of them as well.
    setObjectName(QStringLiteral("quoteLine"));
    // The line sits on the theme's own surface, so its labels and +/− keep their ink.
    setStyleSheet(QStringLiteral("QFrame#quoteLine { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(ZeltoColors::surface().name(), isLightTheme ? QStringLiteral("#E3E7EC") : QStringLiteral("#243243")));
    auto *column = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(quoteProductPhoto(line.product, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(access_kit::label(line.product.name, this, 10, true, {}, false));
    texts->addWidget(access_kit::label(line.product.sku + QStringLiteral(" • ") + ZeltoStoredWords::text(line.effectiveUnitLabel()), this, 8, false, kGrey, false));
    // Shown only for a package unit: a factor of 12 gives a line of the form "1 package = 12
    // pieces", with the stored unit labels in place of those words.
    if (line.unitFactor > 1)
        texts->addWidget(access_kit::label(QStringLiteral("1 ") + ZeltoStoredWords::text(line.effectiveUnitLabel()) + QStringLiteral(" = ")
                                               + format::money(line.unitFactor) + QLatin1Char(' ')
                                               + ZeltoStoredWords::text(line.product.unitLabel),
                                           this, 8, false, kGold, false));
    top->addLayout(texts, 1);
    // An empty callback yields a disabled button with no connection, so a caller turns off a move
    // by leaving its action unset. The connection holds its own copy of the callback.
    const auto arrow = [this](const char *name, char16_t glyph, const QString &tip, const std::function<void()> &action) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        icons::setButtonIcon(button, glyph, kGrey, 18);
        button->setToolTip(tip);
        button->setEnabled(bool(action));
        if (action)
            connect(button, &QToolButton::clicked, this, [action] { action(); });
        return button;
    };
    top->addWidget(arrow("lineUp", 0xe5ce, tr_(QStringLiteral("بۆ سەرەوە")), m_actions.moveUp));
    top->addWidget(arrow("lineDown", 0xe5cf, tr_(QStringLiteral("بۆ خوارەوە")), m_actions.moveDown));
    auto *order = new QToolButton(this);
    order->setObjectName(QStringLiteral("lineOrderMenu"));
    icons::setButtonIcon(order, 0xe164, kGrey, 18);
    order->setToolTip(tr_(QStringLiteral("ڕێکخستنی شوێنی کاڵا")));
    // The button has no action of its own, so a click opens the menu at once.
    order->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(order);
    QAction *first = menu->addAction(tr_(QStringLiteral("بیبە بۆ یەکەم")));
    first->setObjectName(QStringLiteral("top"));
    first->setEnabled(bool(m_actions.moveToTop));
    connect(first, &QAction::triggered, this, [this] { if (m_actions.moveToTop) m_actions.moveToTop(); });
    QAction *last = menu->addAction(tr_(QStringLiteral("بیبە بۆ کۆتایی")));
    last->setObjectName(QStringLiteral("bottom"));
    last->setEnabled(bool(m_actions.moveToBottom));
    connect(last, &QAction::triggered, this, [this] { if (m_actions.moveToBottom) m_actions.moveToBottom(); });
    order->setMenu(menu);
    top->addWidget(order);
    m_total = access_kit::label(QString(), this, 10, true, kGold, false);
    m_total->setObjectName(QStringLiteral("lineTotal"));
    top->addWidget(m_total);
    top->addWidget(arrow("lineDelete", 0xe872, tr_(QStringLiteral("سڕینەوە")), m_actions.remove));
    column->addLayout(top);

    auto *fields = new QHBoxLayout;
    auto *minus = new QToolButton(this);
    minus->setObjectName(QStringLiteral("lineMinus"));
    minus->setText(QStringLiteral("−"));
    connect(minus, &QToolButton::clicked, this, [this] { _step(-1); });
    fields->addWidget(minus);
    auto *qtyColumn = new QVBoxLayout;
    qtyColumn->addWidget(text(ZELTO_I18N("ژمارە"), this, 8, false, kGrey));
    m_qty = new QLineEdit(format::money(line.qty), this);
    m_qty->setObjectName(QStringLiteral("lineQty"));
    qtyColumn->addWidget(m_qty);
    fields->addLayout(qtyColumn, 1);
    fields->addWidget(access_kit::label(ZeltoStoredWords::text(line.effectiveUnitLabel()), this, 8, false, kGrey, false));
    auto *plus = new QToolButton(this);
    plus->setObjectName(QStringLiteral("linePlus"));
    plus->setText(QStringLiteral("+"));
    connect(plus, &QToolButton::clicked, this, [this] { _step(1); });
    fields->addWidget(plus);
    auto *priceColumn = new QVBoxLayout;
    priceColumn->addWidget(text(ZELTO_I18N("نرخی یەکە"), this, 8, false, kGrey));
    // The stored base price is converted for display here, and _apply converts it back. The two
    // helpers take their arguments in different orders: amount then currency here, currency then
    // amount there.
    m_price = new QLineEdit(format::money(format::fromBaseIqd(line.unitPrice, currency, estimateRate)), this);
    m_price->setObjectName(QStringLiteral("linePrice"));
    priceColumn->addWidget(m_price);
    fields->addLayout(priceColumn, 1);
    fields->addWidget(access_kit::label(format::currencyCompactLabel(currency), this, 8, false, kGrey, false));
    column->addLayout(fields);

    // m_serials stays null when the product has no warranty and the line has no serials, so _apply
    // has to test it before reading.
    if (line.product.warrantyEnabled || !line.serialNumbers.isEmpty()) {
        column->addWidget(text(ZELTO_I18N("Serial numbers / ژمارەی زنجیرەیی"), this, 8, false, kGrey));
        m_serials = new QLineEdit(line.serialNumbers.join(QStringLiteral(", ")), this);
        m_serials->setObjectName(QStringLiteral("lineSerials"));
        // Keeps the codes and their commas in left-to-right order even when the interface runs
        // right to left.
        m_serials->setLayoutDirection(Qt::LeftToRight);
        m_serials->setPlaceholderText(QStringLiteral("SN-001, SN-002"));
        column->addWidget(m_serials);
        note(column, this, ZELTO_I18N("بە کۆما جیایان بکەرەوە؛ لەگەڵ پێشنیاری نرخەکە پاشەکەوت ناکرێن."));
        connect(m_serials, &QLineEdit::textEdited, this, &QuoteLineEditor::_apply);
    }
    // textEdited fires for user edits but not for setText, so filling or stepping a field from
    // code does not trigger _apply by itself.
    connect(m_qty, &QLineEdit::textEdited, this, &QuoteLineEditor::_apply);
    connect(m_price, &QLineEdit::textEdited, this, &QuoteLineEditor::_apply);
    showTotal();
}

void QuoteLineEditor::showTotal()
{
    m_total->setText(format::moneyInCurrency(m_currency, m_line.qty * m_line.unitPrice, m_rate));
}

// Rereads all the fields whichever one was edited, so a change of quantity also takes the unit
// price afresh from the text in the price field.
void QuoteLineEditor::_apply()
{
    const double qty = quote_rules::readNumber(m_qty->text());
    // Returns before m_line or the total changes, so both keep the last accepted values, and
    // change is not called for a quantity of zero or less.
    if (qty <= 0) {
        if (m_actions.remove)
            m_actions.remove();
        return;
    }
    const double price = format::toBaseIqd(m_currency, quote_rules::readNumber(m_price->text()), m_rate);
    const QStringList serials = m_serials ? quote_rules::parseSerials(m_serials->text()) : m_line.serialNumbers;
    // The copy is updated before showTotal, which computes from m_line rather than from the
    // fields.
    m_line = m_line.copyWith(qty, price, serials);
    showTotal();
    if (m_actions.change)
        m_actions.change(qty, price, serials);
}

// Steps from the text now in the field, not from m_line.qty. The explicit _apply is needed because
// setText emits no textEdited; a stepped result of zero or less would take the removal path there.
void QuoteLineEditor::_step(double delta)
{
    m_qty->setText(format::money(quote_rules::steppedQuantity(quote_rules::readNumber(m_qty->text()), delta)));
    _apply();
}
