/*
 * Builds the page that lists the goods sent back to suppliers. The rows are read from the database
 * into m_rows by _reload, and rebuild draws the tiles and the history from that copy, so a change
 * of language redraws the page without a new query. Creating and voiding a return end in _reload,
 * while the details and the PDF fetch the return's item lines when they are asked for. Amounts are
 * stored in each return's own currency and are multiplied by that return's exchange rate before
 * they are added up. Code that goes on after a nested dialog first checks a QPointer to the
 * screen.
 */
#include "screens/suppliers/supplier_returns_screen.h"

#include "screens/common/after_write.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/showcase_kit.h"
#include "screens/customers/sheet_kit.h"
#include "screens/suppliers/purchasing_kit.h"
#include "screens/suppliers/supplier_return_composer.h"
#include "services/database/database_service.h"
#include "services/database/purchasing_admin.h"
#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_service.h"
#include "widgets/beside_or_under.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace purchasing_kit;

namespace {

// Reads a number out of a row. A missing key gives an invalid QVariant, whose isNull() is true, so
// an absent column, a database NULL and text that is no number all end in the fallback: "12.5"
// gives 12.5, "abc" gives the fallback.
double real(const QVariantMap &row, const char *column, double fallback = 0)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isNull() || !ok ? fallback : number;
}

// The fallback replaces a missing or NULL column but not an empty string, which comes back as it
// is. A caller that wants a default for empty text tests for that itself, as _pdf does with the
// return number.
QString textOf(const QVariantMap &row, const char *column, const QString &fallback = {})
{
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? fallback : value.toString();
}

// A label whose translation ends in its sign ("• debt -", "Refund +") before an amount: the sign
// goes with the amount, so that it stays beside the figure on a right-to-left page.
QString signedLine(const QString &label, const QString &amount)
{
    // Trimmed before the sign is looked for, since a trailing space would hide it from endsWith.
    QString words = ZeltoI18n::translate(label).trimmed();
    QString sign;
    // "Refund +" is split into "Refund " and "+". A translation that does not end in a sign leaves
    // sign empty, and the amount is then set without one.
    if (words.endsWith(QLatin1Char('-')) || words.endsWith(QLatin1Char('+'))) {
        sign = words.right(1);
        words.chop(1);
    }
    // The second trim takes away the space that stood between the words and the sign.
    return words.trimmed() + QLatin1Char(' ') + format::signedAmount(sign, amount);
}

// A row without a currency counts as IQD; the code is normalized so that it can be compared and
// labelled the same way everywhere on the page.
QString currencyOf(const QVariantMap &row)
{
    return format::normalizeCurrency(textOf(row, "currency", QStringLiteral("IQD")));
}

} // namespace

// Builds the frame of the page once: the header, the tile grid and the history column. Later
// redraws refill m_metrics and m_history, so both must exist before the first rebuild.
SupplierReturnsScreen::SupplierReturnsScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("supplierReturnsScreen"));
    askLanguage = [this] {
        return PdfService::chooseDocumentLanguage(this, QStringLiteral("زمانی PDF / لغة PDF / زبان PDF / PDF language"),
                                                  std::nullopt);
    };
    QVBoxLayout *column = scrollColumnIn(this, {16, 16, 16, 24}, 12);
    QWidget *page = column->parentWidget();

    QWidget *header = panel(page, "returnsHeader", kOrange);
    auto *headerColumn = new QVBoxLayout(header);
    auto *headerRow = new QHBoxLayout;
    headerColumn->addLayout(headerRow);
    headerRow->addWidget(icons::label(glyph::returnGoods, kOrange, 30, header));
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(ZELTO_I18N("گەڕاندنەوەی کاڵا بۆ فرۆشیار"), header, 1.25, true));
    titles->addWidget(text(ZELTO_I18N("فرۆشیار ← وەسڵی کڕین ← کاڵا و نرخ ← قەرز و صندوق ← ژمێریاری"), header, 0.82, false, kGrey));
    headerRow->addLayout(titles, 1);
    QPushButton *create = button(ZELTO_I18N("گەڕاندنەوەی نوێ"), header, "newReturnButton", glyph::add, true, kOrange);
    connect(create, &QPushButton::clicked, this, &SupplierReturnsScreen::_create);
    // Beside the title from 580 wide, under it across the header when narrower.
    besideOrUnder(header, headerRow, headerColumn, create, 580, Qt::AlignVCenter);
    column->addWidget(header);

    // Four tiles a row from 760 wide, two below that, as the width changes.
    auto *metrics = new QWidget(page);
    metrics->setObjectName(QStringLiteral("returnsMetrics"));
    m_metrics = new showcase::TileGridLayout({{760, 4}, {0, 2}}, 9, metrics);
    column->addWidget(metrics);
    column->addWidget(new SectionTitle(ZELTO_I18N("مێژووی گەڕاندنەوە"), ZELTO_I18N("کۆگا، قەرز، refund و journal لە یەک تۆماردا"),
                                       nullptr, glyph::history, page));
    m_history = new QVBoxLayout;
    m_history->setSpacing(8);
    column->addLayout(m_history);
    column->addStretch(1);
    // m_loading is still true here, so this first drawing shows zero totals and the busy bar.
    rebuild();
    m_redraw = new PageRefresh(this, [this] { rebuild(); });
    // The query waits for the next turn of the event loop, after the constructor has returned.
    // With this as the context the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, &SupplierReturnsScreen::_reload);
}

void SupplierReturnsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The cards and tiles hold text composed in the language they were built in, so they have to
    // be made anew. m_redraw is null until the end of the constructor.
    if (event->type() == QEvent::LanguageChange && m_redraw)
        m_redraw->request();
}

// Void means that is_voided holds 1; a row without the column counts as valid. The totals, the
// card's look, its menu and _void all go by this test.
bool SupplierReturnsScreen::voided(const QVariantMap &row)
{
    return int(real(row, "is_voided", 0)) == 1;
}

// Takes an amount in the base currency and shows it at the rates the state holds now. The tiles
// use it, because they add up returns made in several currencies.
QString SupplierReturnsScreen::view(double base) const
{
    return format::localizedDualMoney(base, m_state.usdRate, m_state.language(), m_state.tomanPerUsd);
}

// Shows a column in the currency the return was recorded in, without any conversion. The column
// and the currency are read from the same row. ltr keeps the figure and its label in order on a
// right-to-left page.
QString SupplierReturnsScreen::recorded(const QVariantMap &row, const char *column) const
{
    const QString currency = currencyOf(row);
    return ltr(format::currencyAmount(real(row, column, 0), currency) + QLatin1Char(' ')
               + format::currencyCompactLabel(currency, m_state.language()));
}

// Replaces m_rows with what the database holds now and redraws. rows starts empty, so after a
// failed query the page shows the message and an empty history.
void SupplierReturnsScreen::_reload()
{
    QList<QVariantMap> rows;
    try {
        rows = m_state.database.getSupplierReturns();
    } catch (const std::exception &error) {
        rawMessage(this, ZeltoServiceMessages::shown(error));
    }
    m_rows = rows;
    // Cleared after a failure too, since rebuild would otherwise stop at the busy bar.
    m_loading = false;
    rebuild();
}

void SupplierReturnsScreen::_create()
{
    QPointer<SupplierReturnsScreen> guard(this);
    SupplierReturnComposer composer(m_state, this);
    if (window())
        composer.resize(window()->size());
    // exec runs its own event loop, in which the screen may be destroyed, hence the guard. A
    // cancelled composer leaves the rows as they are.
    if (composer.exec() == QDialog::Accepted && guard)
        _reload();
}

// Empties and refills the tiles and the history from m_rows. It queries nothing, so it may run at
// any time once the two layouts exist.
void SupplierReturnsScreen::rebuild()
{
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    // takeAt hands over the layout item but does not delete the widget in it, so the widget is
    // retired and the item deleted separately.
    while (QLayoutItem *item = m_metrics->takeAt(0)) {
        retireWidget(item->widget());
        delete item;
    }
    double returned = 0, credit = 0, refund = 0;
    for (const QVariantMap &row : m_rows) {
        // A voided return stays in the history but adds nothing to the three money totals.
        if (voided(row))
            continue;
        // A missing, zero or negative rate counts as 1, which leaves the amount as it stands. With
        // a rate of 1500, an amount of 100 split into a credit of 60 and a refund of 40 adds
        // 150000, 90000 and 60000 to the totals.
        const double rate = real(row, "exchange_rate", 1) > 0 ? real(row, "exchange_rate", 1) : 1;
        returned += real(row, "amount") * rate;
        credit += real(row, "payable_credit_amount") * rate;
        refund += real(row, "cash_refund_amount") * rate;
    }
    const auto metric = [](const QString &label, const QString &value, char16_t icon, const QColor &color, const char *name) {
        auto *card = new MetricCard(label, value, icon, color);
        card->setObjectName(QString::fromLatin1(name));
        return static_cast<QWidget *>(card);
    };
    // The first tile counts every row, voided ones included; the other three show the sums made
    // above.
    for (QWidget *tile : {metric(ZELTO_I18N("تۆمارەکان"), QString::number(m_rows.size()), glyph::receipt, kBlue, "metricRecords"),
                          metric(ZELTO_I18N("کۆی گەڕاوە"), view(returned), glyph::returnGoods, kOrange, "metricReturned"),
                          metric(ZELTO_I18N("کەمکراوەی قەرز"), view(credit), glyph::checkCircle, kGreen, "metricCredit"),
                          metric(ZELTO_I18N("Refund بۆ صندوق"), view(refund), glyph::wallet, kGold, "metricRefund")})
        m_metrics->addWidget(tile);
    clearLayout(m_history);
    // Returns before the empty state, so the page does not claim that there are no returns while
    // the first query is still to come. A range of 0 to 0 makes the bar a busy indicator.
    if (m_loading) {
        auto *spinner = new QProgressBar;
        spinner->setRange(0, 0);
        m_history->addWidget(spinner);
        return;
    }
    if (m_rows.isEmpty())
        m_history->addWidget(new EmptyState(glyph::returnGoods, ZELTO_I18N("هێشتا هیچ کاڵایەک بۆ فرۆشیار نەگەڕێندراوەتەوە")));
    for (const QVariantMap &row : m_rows)
        m_history->addWidget(historyCard(row));
}

// Makes one history card. The card is itself a push button with a layout inside, so a click beside
// the menu button opens the details. The actions capture the row by value and therefore still hold
// their data after _reload has replaced m_rows.
QWidget *SupplierReturnsScreen::historyCard(const QVariantMap &row)
{
    const bool isVoided = voided(row);
    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("returnHistoryCard"));
    card->setProperty("returnNo", textOf(row, "return_no"));
    card->setStyleSheet(QStringLiteral("QPushButton#returnHistoryCard { text-align: left; border: 1px solid %1; "
                                       "border-radius: 14px; background: palette(base); }")
                            .arg(tinted(isVoided ? kRed : kOrange, 0.4).name(QColor::HexArgb)));
    connect(card, &QPushButton::clicked, this, [this, row] { _details(row); });
    auto *layout = new QHBoxLayout(card);
    layout->addWidget(icons::label(isVoided ? glyph::block : glyph::returnGoods, isVoided ? kRed : kOrange, 24, card));
    auto *texts = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    auto *title = plain(textOf(row, "return_no") + QStringLiteral(" • ") + textOf(row, "supplier_name"), card, 1.0, true);
    title->setObjectName(QStringLiteral("returnTitle"));
    // Struck out through a copy of the label's font, which keeps the size and weight given by
    // plain().
    if (isVoided) {
        QFont struck = title->font();
        struck.setStrikeOut(true);
        title->setFont(struck);
    }
    // The title takes the row's room; the currency and the void mark stand after it.
    top->addWidget(title, 1);
    top->addWidget(plain(format::currencyNativeLabel(currencyOf(row), m_state.language()), card, 0.85, true, kGold));
    if (isVoided)
        top->addWidget(plain(QStringLiteral(" • ") + tr_(QStringLiteral("VOIDED")), card, 0.85, true, kRed));
    texts->addLayout(top);
    // The debt goes down by the credit and the cash box up by the refund. Each label carries its
    // sign, which signedLine moves over to the amount.
    auto *subtitle = plain(textOf(row, "purchase_no") + QLatin1Char(' ')
                               + signedLine(QStringLiteral("• قەرز -"), recorded(row, "payable_credit_amount")) + QLatin1Char('\n')
                               + signedLine(QStringLiteral("Refund +"), recorded(row, "cash_refund_amount")),
                           card, 0.85, false, kGrey);
    subtitle->setObjectName(QStringLiteral("returnSubtitle"));
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    auto *more = new QToolButton(card);
    more->setObjectName(QStringLiteral("returnMenuButton"));
    icons::setButtonIcon(more, glyph::more, kGrey, 20);
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    // Captures by reference because it is called only while this card is being built; the action
    // itself is copied into the connection and lives on with the menu item.
    const auto entry = [&](const QString &label, const char *name, std::function<void()> action) {
        QAction *item = menu->addAction(tr_(label));
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, action);
    };
    entry(ZELTO_I18N("وردەکاری"), "details", [this, row] { _details(row); });
    entry(ZELTO_I18N("پێشبینینی PDF"), "preview", [this, row] { _pdf(row, false); });
    entry(ZELTO_I18N("ناردنی PDF"), "share", [this, row] { _pdf(row, true); });
    // A voided return gets no void entry. _void makes the same test again before it does anything.
    if (!isVoided) {
        menu->addSeparator();
        entry(ZELTO_I18N("هەڵوەشاندنەوە"), "void", [this, row] { _void(row); });
    }
    more->setMenu(menu);
    layout->addWidget(more);
    // QPushButton works out its size hint from its own text and icon and ignores the layout inside
    // it. Without this minimum height the card would shrink and cut off its lines.
    card->setMinimumHeight(layout->sizeHint().height());
    return card;
}

// Shows one return with its item lines in a modal sheet. A row without an id has no items to look
// up and is passed over.
void SupplierReturnsScreen::_details(const QVariantMap &row)
{
    if (!row.contains(QStringLiteral("id")) || row.value(QStringLiteral("id")).isNull())
        return;
    QList<QVariantMap> lines;
    try {
        // Read before the sheet is built, so that a failed query ends in a message and no
        // half-filled sheet opens.
        lines = m_state.database.getSupplierReturnItems(row.value(QStringLiteral("id")).toLongLong());
    } catch (const std::exception &error) {
        rawMessage(this, ZeltoServiceMessages::shown(error));
        return;
    }
    const bool isVoided = voided(row);
    access_kit::BottomSheet sheet(this, 820);
    sheet.setObjectName(QStringLiteral("returnDetailsSheet"));
    auto *outer = new QVBoxLayout(&sheet);
    auto *scroll = new QScrollArea(&sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    column->addWidget(sheet_kit::handleBar(body), 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    head->addWidget(plain(textOf(row, "return_no") + QStringLiteral(" • ") + textOf(row, "supplier_name"), body, 1.25, true), 1);
    head->addWidget(badge(format::currencyNativeLabel(currencyOf(row), m_state.language()), kGold, body));
    head->addWidget(badge(isVoided ? QStringLiteral("VOIDED") : QStringLiteral("ACTIVE"), isVoided ? kRed : kGreen, body));
    column->addLayout(head);
    column->addWidget(plain((tr_(QStringLiteral("وەسڵی کڕین:")) + QStringLiteral(" ")) + textOf(row, "purchase_no") + QStringLiteral(" • ")
                                + textOf(row, "reason"),
                            body, 0.9));
    column->addWidget(plain((tr_(QStringLiteral("دراوی تۆمارکراو:")) + QStringLiteral(" ")) + recorded(row, "amount") + (QStringLiteral(" ") + tr_(QStringLiteral("• نرخ:")) + QStringLiteral(" "))
                                + format::money(real(row, "exchange_rate", 1)),
                            body, 0.9));
    if (isVoided) {
        auto *reason = plain((tr_(QStringLiteral("هۆکاری هەڵوەشاندنەوە:")) + QStringLiteral(" ")) + textOf(row, "void_reason") + QStringLiteral(" • ")
                                 + textOf(row, "voided_at"),
                             body, 0.9, true, kRed);
        reason->setObjectName(QStringLiteral("voidReasonLine"));
        column->addWidget(reason);
    }
    for (const QVariantMap &line : lines) {
        QWidget *tile = panel(body, "returnItemTile");
        auto *tileRow = new QHBoxLayout(tile);
        Product product;
        product.imagePath = textOf(line, "image_path");
        // Made without a parent, because it is handed to the image widget in one branch and placed
        // in the tile in the other.
        auto *fallback = icons::label(glyph::inventory, kGold, 22);
        // Only an embedded data URI is shown as a picture; any other path, or none, gives the
        // plain icon.
        if (product.imagePath.startsWith(QLatin1String("data:image/"))) {
            auto *image = new SafeDataUriImage(product.imagePath, SafeDataUriImage::Fit::cover, 120, 120, 1126400, fallback, tile);
            image->setFixedSize(44, 44);
            tileRow->addWidget(image);
        } else {
            fallback->setParent(tile);
            tileRow->addWidget(fallback);
        }
        auto *texts = new QVBoxLayout;
        texts->addWidget(plain(textOf(line, "product_name"), tile, 1.0, true));
        texts->addWidget(plain(textOf(line, "sku") + QStringLiteral(" • ") + format::money(real(line, "qty")) + QLatin1Char(' ')
                                   + ZeltoI18n::translate(textOf(line, "unit_label")),
                               tile, 0.85, false, kGrey));
        tileRow->addLayout(texts, 1);
        // recorded takes the currency and the amount from one row, but a line's cost is in the
        // currency of its return. A copy of the return's row is therefore given the line's
        // unit_cost, and row itself stays unchanged.
        QVariantMap priced = row;
        priced.insert(QStringLiteral("unit_cost"), line.value(QStringLiteral("unit_cost")));
        tileRow->addWidget(plain(recorded(priced, "unit_cost"), tile, 0.95, true, kGold));
        column->addWidget(tile);
    }
    column->addStretch(1);
    sheet.exec();
}

// Makes the receipt in the language the user picks and then shares or previews it. Without an id,
// or without a chosen language, nothing is made.
void SupplierReturnsScreen::_pdf(const QVariantMap &row, bool share)
{
    if (!row.contains(QStringLiteral("id")) || row.value(QStringLiteral("id")).isNull())
        return;
    QPointer<SupplierReturnsScreen> guard(this);
    const std::optional<InvoiceLanguage> language = askLanguage ? askLanguage() : std::nullopt;
    // The language dialog runs its own event loop, so the screen is checked before m_state is
    // read.
    if (!guard || !language)
        return;
    // Fetching the lines, building the document and opening it share one handler, so a failure at
    // any of these steps reaches the user as one message.
    try {
        pdfdoc::ReturnReceiptDocument document;
        document.businessAddress = m_state.businessAddress;
        document.businessLogo = m_state.businessLogoData;
        document.businessPhone = m_state.businessPhone;
        document.businessPublicEmail = m_state.businessPublicEmail;
        document.lines = m_state.database.getSupplierReturnItems(row.value(QStringLiteral("id")).toLongLong());
        document.language = *language;
        document.tomanPerUsd = m_state.tomanPerUsd;
        document.usdRate = m_state.usdRate;
        document.returnRow = row;
        document.shopName = m_state.shopName;
        const QByteArray bytes = PdfService::buildSupplierReturnReceipt(document);
        // The return number names the document; a missing or empty one gives way to a fixed name.
        const QString name = textOf(row, "return_no").isEmpty() ? QStringLiteral("Supplier_Return") : textOf(row, "return_no");
        if (share)
            PdfService::shareBytes(bytes, name, QStringLiteral("ZELTOVizivoro_Supplier_Return"));
        else
            PdfService::previewBytes(this, bytes, name, ZeltoI18n::translate(QStringLiteral("Supplier Return • ") + name),
                                     QStringLiteral("ZELTOVizivoro_Supplier_Return"));
    } catch (const std::exception &error) {
        if (guard)
            rawMessage(this, ZeltoServiceMessages::shown(error));
    }
}

// Asks for a reason, voids the return in the database, then reloads the shared state and this
// page's rows. A return that is already void is left alone.
void SupplierReturnsScreen::_void(const QVariantMap &row)
{
    if (voided(row))
        return;
    QDialog dialog(window());
    dialog.setObjectName(QStringLiteral("voidReturnDialog"));
    dialog.setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(text(ZELTO_I18N("هەڵوەشاندنەوەی وەسڵ"), &dialog, 1.15, true));
    column->addWidget(text(ZELTO_I18N("کۆگا، قەرزی فرۆشیار، صندوق و ژمێریاری بە تەواوی دەگەڕێنرێنەوە. وەسڵەکە بۆ audit دەمێنێتەوە."),
                           &dialog, 0.9));
    column->addWidget(text(ZELTO_I18N("هۆکاری هەڵوەشاندنەوە *"), &dialog, 0.9, true));
    auto *reason = new QPlainTextEdit(&dialog);
    reason->setObjectName(QStringLiteral("voidReasonField"));
    reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 3 + 14);
    column->addWidget(reason);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new TextButton(ZELTO_I18N("پاشگەزبوونەوە"), &dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *confirm = new TextButton(ZELTO_I18N("هەڵوەشاندنەوە"), &dialog);
    confirm->setObjectName(QStringLiteral("confirm"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Confirming without a reason closes the dialog as a cancel, so an accepted dialog is sure to
    // carry a reason that is not blank.
    connect(confirm, &QPushButton::clicked, &dialog, [&dialog, reason] {
        if (reason->toPlainText().trimmed().isEmpty())
            dialog.reject();
        else
            dialog.accept();
    });
    QPointer<SupplierReturnsScreen> guard(this);
    if (dialog.exec() != QDialog::Accepted || !guard)
        return;
    // The dialog lives on this function's stack, so its text field can still be read after exec
    // has returned.
    const QString typed = reason->toPlainText().trimmed();
    QString warning;
    try {
        // A returned text is a warning about a void that did succeed; failure arrives as an
        // exception.
        warning = m_state.database.voidSupplierReturn(row.value(QStringLiteral("id")).toLongLong(), typed);
    } catch (const std::exception &error) {
        if (guard) {
            // The rows are read again after a failure as well, so the history shows what is really
            // stored behind the message.
            _reload();
            rawMessage(this, ZeltoServiceMessages::shown(error));
        }
        return;
    }
    // The void is stored: a failing reload is told as such, never as a failed void.
    const QString reloadFailure = after_write::reload(m_state);
    if (!guard)
        return;
    // The shared state was reloaded above; this reads the page's own rows, which are fetched
    // separately.
    _reload();
    if (!reloadFailure.isEmpty()) {
        rawMessage(this, reloadFailure);
        return;
    }
    // Both branches report success; a warning is added on a second line.
    rawMessage(this, warning.isEmpty() ? tr_(QStringLiteral("وەسڵەکە هەڵوەشێندرایەوە و هەموو حسابات و ستۆک گەڕانەوە."))
                                       : tr_(QStringLiteral("وەسڵەکە هەڵوەشێندرایەوە و هەموو حسابات و ستۆک گەڕانەوە."))
                                             + QLatin1Char('\n') + warning);
}
