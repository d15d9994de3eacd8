/*
 * Shows one product in an editing sheet and writes the result to the database. The constructor
 * fills m_form, build() makes the widgets once, and from then on each widget writes its changes
 * into m_form while the refresh methods redraw the parts that depend on it. save() turns the form
 * into a product, stores it, reloads the state and closes the sheet with m_result set; remove()
 * closes it the same way after a delete. m_saving and m_pickingImage keep the save button off
 * while work is running. Dialogs and pickers can outlast the sheet, so the code after them checks
 * a QPointer before touching members.
 */
#include "screens/products/product_editor_sheet.h"
#include "screens/common/after_write.h"
#include "screens/common/starting_currency.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "platform/image_picker.h"
#include "services/database/database_service.h"
#include "services/images/safe_image_upload_service.h"
#include "widgets/common.h"
#include "widgets/currency_display.h"
#include "widgets/directional_icon.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace product_editor;

namespace {

const QColor kRed{0xFF, 0x62, 0x6B};

// One limit for both encoding a picked photo and displaying a stored one, so the viewer gets the
// same limit the encoder was held to.
constexpr qint64 kPhotoBytes = SafeImageUploadService::mainLogoStoredBytes;

// Expects text that is already translated. The parent may be null when the label goes straight
// into a layout, which adopts it.
QLabel *muted(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(format::isolateNumbers(text), parent);
    label->setWordWrap(true);
    label->setProperty("role", QStringLiteral("muted"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoContrast::mutedText().name()));
    return label;
}


QString chipStyle(bool selected)
{
    // The text colour is chosen against the tinted background the chip really has, not against the
    // plain accent colour.
    if (selected)
        return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px; padding: 6px 12px; }")
            .arg(tinted(ZeltoColors::accent, 0.16).name(QColor::HexArgb),
                 ZeltoContrast::readableOn(ZeltoColors::accent, ZeltoContrast::overSurface(ZeltoColors::accent, 0.16)).name(), ZeltoColors::accent.name());
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 14px; padding: 6px 12px; }")
        .arg(ZeltoContrast::mutedText().name(), tinted(ZeltoColors::muted, 0.4).name(QColor::HexArgb));
}

// Free of the sheet's members, because the constructor calls it while the form is still being
// initialised.
QString keptCurrencies(AppState &state, const std::optional<Product> &product)
{
    // A product without an id has no setting to look up.
    if (!product || !product->id)
        return {};
    // A failed read costs only the remembered currencies; the editor still opens.
    try {
        return state.database.getSetting(product_editor::priceCurrenciesKey(*product->id));
    } catch (const std::exception &) {
        return {}; // unreadable: the language's currency
    }
}

} // namespace

// The form is filled from the parameters rather than from the members, so it does not depend on
// the order the members are declared in.
ProductEditorSheet::ProductEditorSheet(AppState &state, const std::optional<Product> &product,
                                       const QStringList &existingGroups, QWidget *parent)
    : access_kit::BottomSheet(parent, 760)
    , m_state(state)
    , m_product(product)
    , m_existingGroups(existingGroups)
    , m_form(initialForm(product, state.language(), state.tomanPerUsd, state.usdRate, keptCurrencies(state, product)))
{
    setObjectName(QStringLiteral("productEditorSheet"));
    setLayoutDirection(ZeltoI18n::isRtl(state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    resize(720, 900);
    // Comes last, because it reads the product, the groups and the form.
    build();
}

// Adds a framed card to the column and hands its layout back through body. build() uses one
// variable for this, so widgets added after a call land in the newest section.
QWidget *ProductEditorSheet::section(QVBoxLayout *column, char16_t icon, const QString &title, const QString &subtitle,
                                     QVBoxLayout **body)
{
    // Made without a parent; adding it to the column gives it one.
    auto *box = new QFrame;
    box->setProperty("role", QStringLiteral("card"));
    box->setObjectName(QStringLiteral("editorSection"));
    // The selector names this one frame. QLabel is also a QFrame, so a plain QFrame rule would
    // draw the border around the labels inside.
    box->setStyleSheet(QStringLiteral("QFrame#editorSection { border: 1px solid %1; border-radius: 18px; }")
                           .arg(tinted(ZeltoColors::muted, 0.35).name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 14, 14, 14);
    auto *head = new QHBoxLayout;
    head->addWidget(icons::label(icon, ZeltoColors::accent, 22, box));
    auto *titles = new QVBoxLayout;
    auto *heading = new QLabel(title, box);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    titles->addWidget(heading);
    titles->addWidget(muted(subtitle, box));
    head->addLayout(titles, 1);
    layout->addLayout(head);
    column->addWidget(box);
    *body = layout;
    return box;
}

// Makes a caption and an edit whose text is copied into the target on each change. The target must
// live as long as the edit, which holds for members of m_form. With a null target the edit starts
// empty and the caller connects it itself.
QLineEdit *ProductEditorSheet::field(QVBoxLayout *layout, const char *name, const QString &label, const QString &hint,
                                     QString *target)
{
    auto *caption = new QLabel(label);
    caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    // The caption goes in before the edit; the stock section relies on finding it at position 0.
    layout->addWidget(caption);
    // The text is given before the connection is made, so filling the field does not count as a
    // change.
    auto *edit = new QLineEdit(target ? *target : QString());
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(format::isolateNumbers(hint));
    if (target)
        connect(edit, &QLineEdit::textChanged, this, [target](const QString &text) { *target = text; });
    layout->addWidget(edit);
    return edit;
}

// Runs once. Each refresh method is called only after the widgets it touches exist, and signals
// whose handlers need later widgets are connected after the first text is set. Keep that order
// when moving sections.
void ProductEditorSheet::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    // 1. Heading.
    auto *back = new QPushButton(content);
    back->setObjectName(QStringLiteral("editorBackButton"));
    icons::setButtonIcon(back, icons::directional(icons::glyph::arrowBack), ZeltoColors::accent, 22);
    back->setToolTip(tr_(QStringLiteral("گەڕانەوە بۆ کاڵاکان")));
    // Closes the sheet without saving; what was typed is dropped with the form.
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(new SectionTitle(m_product ? QStringLiteral("دەستکاری کاڵا") : QStringLiteral("کاڵای نوێ"),
                                       QStringLiteral("ناسنامە، نرخ و کۆگا بە شێوازی ERP"), back, std::nullopt, content));

    // 2. Photo and identity.
    QVBoxLayout *body = nullptr;
    section(column, 0xe3b0, tr_(QStringLiteral("وێنە و ناسنامەی کاڵا")),
            tr_(QStringLiteral("وێنەکە بە قەبارەی یەکسان لە POS و فاکتووردا پیشان دەدرێت")), &body);
    // The tile is a button with a layout of its own, so the whole square opens the image choice.
    // refreshPhoto() swaps the contents and leaves the button in place.
    m_photoTile = new QPushButton;
    m_photoTile->setObjectName(QStringLiteral("productPhotoTile"));
    m_photoTile->setFixedSize(220, 220);
    m_photoTile->setStyleSheet(QStringLiteral("QPushButton#productPhotoTile { background: transparent; border: 1px dashed %1; border-radius: 20px; }")
                                   .arg(ZeltoColors::accent.name()));
    m_photoBox = new QVBoxLayout(m_photoTile);
    connect(m_photoTile, &QPushButton::clicked, this, &ProductEditorSheet::pickImage);
    body->addWidget(m_photoTile, 0, Qt::AlignHCenter);
    refreshPhoto();

    // 3. Name.
    field(body, "productNameField", tr_(QStringLiteral("ناوی کاڵا")), tr_(QStringLiteral("نموونە: iPhone 16 Pro")), &m_form.name);

    // 4. Barcode.
    auto *barcodeRow = new QHBoxLayout;
    barcodeRow->addWidget(new Text(QStringLiteral("بارکۆد")));
    m_barcode = new QLabel(m_form.sku);
    m_barcode->setObjectName(QStringLiteral("barcodeText"));
    // The barcode keeps its left-to-right order on a right-to-left page too.
    m_barcode->setLayoutDirection(Qt::LeftToRight);
    barcodeRow->addWidget(m_barcode, 1);
    auto *regenerate = new QPushButton;
    regenerate->setObjectName(QStringLiteral("newBarcodeButton"));
    icons::setButtonIcon(regenerate, icons::glyph::refresh, ZeltoColors::accent, 20);
    regenerate->setToolTip(tr_(QStringLiteral("بارکۆدی نوێ دروست بکە")));
    // Changes the form and the label only; the stored barcode stays until the product is saved.
    connect(regenerate, &QPushButton::clicked, this, [this] {
        m_form.sku = _newBarcode();
        m_barcode->setText(m_form.sku);
    });
    barcodeRow->addWidget(regenerate);
    body->addLayout(barcodeRow);

    // 5. Groups.
    section(column, 0xe2c7, tr_(QStringLiteral("گرووپ و پۆلێنی کاڵا")),
            tr_(QStringLiteral("یەک کاڵا دەتوانێت لە چەند گرووپێکدا بێت؛ نموونە Hikvision + Camera")), &body);
    auto *groupRow = new QHBoxLayout;
    m_newGroup = new QLineEdit;
    m_newGroup->setObjectName(QStringLiteral("newGroupField"));
    m_newGroup->setPlaceholderText(tr_(QStringLiteral("نموونە: Camera")));
    // Kept in the form so that a group typed but never added is still part of the product on save.
    connect(m_newGroup, &QLineEdit::textChanged, this, [this](const QString &text) { m_form.newGroup = text; });
    // Shared by the Enter key and the add button. The field is cleared even when the group was
    // blank or already selected, and clearing it also empties m_form.newGroup through the handler
    // above.
    const auto addTyped = [this] {
        if (addGroup(m_form.selectedGroups, m_newGroup->text()))
            refreshGroups();
        m_newGroup->clear();
    };
    connect(m_newGroup, &QLineEdit::returnPressed, this, addTyped);
    groupRow->addWidget(new Text(QStringLiteral("گرووپی نوێ")));
    groupRow->addWidget(m_newGroup, 1);
    auto *addGroupButton = new QPushButton;
    addGroupButton->setObjectName(QStringLiteral("addGroupButton"));
    icons::setButtonIcon(addGroupButton, icons::glyph::add, ZeltoColors::accent, 20);
    addGroupButton->setToolTip(tr_(QStringLiteral("زیادکردنی گرووپ")));
    connect(addGroupButton, &QPushButton::clicked, this, addTyped);
    groupRow->addWidget(addGroupButton);
    body->addLayout(groupRow);
    m_groupGrid = new QGridLayout;
    body->addLayout(m_groupGrid);
    m_groupCount = new QLabel;
    m_groupCount->setObjectName(QStringLiteral("groupCount"));
    body->addWidget(m_groupCount);
    // Fills the empty grid and the count, so both have to exist by now.
    refreshGroups();

    // 6. Prices.
    section(column, icons::glyph::dollar, tr_(QStringLiteral("نرخ و قازانج")),
            ZeltoI18n::pick(QStringLiteral("IQD + USD؛ دراوی کڕین و فرۆشتن بە جیاوازی دیاری بکە."),
                            QStringLiteral("IQD + USD؛ حدد عملتي الشراء والبيع كل واحدة على حدة."),
                            QStringLiteral("تومان + دلار؛ قیمتها فقط برای نمایش تبدیل میشوند و دفتر کل تغییر نمیکند."),
                            QStringLiteral("USD pricing; set purchase and sale prices independently without changing the ledger."),
                            QStringLiteral("USD fiyatlandırma; alış ve satış fiyatlarını defteri değiştirmeden ayrı ayrı girin.")),
            &body);
    // The sale side comes first, then the purchase side. Each gets an empty layout as a fixed
    // place, where refreshPriceSide() can exchange the currency chooser without disturbing its
    // neighbours.
    for (const bool saleSide : {true, false}) {
        body->addWidget(new Text(saleSide ? QStringLiteral("دراوی فرۆشتن") : QStringLiteral("دراوی کڕین")));
        auto *chooserBox = new QVBoxLayout;
        (saleSide ? m_saleChooserBox : m_costChooserBox) = chooserBox;
        body->addLayout(chooserBox);
    }
    auto *priceRow = new QHBoxLayout;
    for (const bool saleSide : {true, false}) {
        auto *box = new QVBoxLayout;
        box->addWidget(new Text(saleSide ? QStringLiteral("نرخی فرۆشتن") : QStringLiteral("نرخی کڕین")));
        auto *line = new QHBoxLayout;
        // Filled before it is connected, because the handler calls refreshProfit() and the profit
        // label is made only further down.
        auto *edit = new QLineEdit(saleSide ? m_form.sale : m_form.cost);
        edit->setObjectName(saleSide ? QStringLiteral("salePriceField") : QStringLiteral("costPriceField"));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(edit, &QLineEdit::textChanged, this, [this, saleSide](const QString &text) {
            (saleSide ? m_form.sale : m_form.cost) = text;
            refreshProfit();
        });
        // Stays empty here; refreshPriceSide() writes the currency into it.
        auto *label = new QLabel;
        label->setObjectName(saleSide ? QStringLiteral("saleCurrencyLabel") : QStringLiteral("costCurrencyLabel"));
        line->addWidget(edit, 1);
        line->addWidget(label);
        box->addLayout(line);
        priceRow->addLayout(box);
        (saleSide ? m_sale : m_cost) = edit;
        (saleSide ? m_saleLabel : m_costLabel) = label;
    }
    body->addLayout(priceRow);
    m_profit = new QLabel;
    m_profit->setObjectName(QStringLiteral("profitLine"));
    body->addWidget(m_profit);
    // The choosers and currency labels are filled once both sides exist, and the profit after its
    // own label is there.
    refreshPriceSide(true);
    refreshPriceSide(false);
    refreshProfit();

    // 7. Stock and units.
    section(column, icons::glyph::inventory, tr_(QStringLiteral("کۆگا و یەکەی فرۆشتن")),
            tr_(QStringLiteral("یەکەی ستانداردی بازرگانی هەڵبژێرە: دانە، وزن، قەبارە، درێژی، پاکەت یان یەکەی تایبەت")), &body);
    body->addWidget(new Text(QStringLiteral("یەکەی فرۆشتن / کڕین")));
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("unitChoice"));
    // The entry shows the translation and carries the stored word as its data. The handler reads
    // the data, so the page language never reaches the product.
    for (const QString &entry : unitEntries())
        m_unit->addItem(tr_(entry), entry);
    // A choice missing from the list would give -1, which becomes the first entry. The index is
    // set before the signal is connected, so opening a product does not overwrite its custom unit.
    m_unit->setCurrentIndex(std::max<int>(0, int(unitEntries().indexOf(m_form.unitChoice))));
    body->addWidget(m_unit);
    m_customUnitBox = new QWidget;
    auto *customLayout = new QVBoxLayout(m_customUnitBox);
    customLayout->setContentsMargins(0, 0, 0, 0);
    // The field shows a unit of the list in the page's language; left as it stands it keeps the
    // stored unit, and what is typed in it is stored as typed.
    auto *custom = field(customLayout, "customUnitField", tr_(QStringLiteral("ناوی یەکەی تایبەت")),
                         tr_(QStringLiteral("نموونە: رول، پەکەت، صندوق")), nullptr);
    // Remembers which stored unit the field's text stands for; typedUnit() needs it to tell an
    // untouched translation from a new name.
    m_unitFilledFrom = m_form.unitLabel;
    // Set before the connection below, whose handler reaches labels that are not made yet.
    custom->setText(shownUnit(m_form.unitLabel));
    connect(custom, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_form.unitLabel = typedUnit(text, m_unitFilledFrom);
        refreshUnits();
    });
    body->addWidget(m_customUnitBox);
    // A unit of the list becomes the unit text; "another unit" keeps the text for editing.
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this, custom](int) {
        m_form.unitChoice = m_unit->currentData().toString();
        // When "another unit" is chosen, this block is skipped and m_unitFilledFrom still names
        // the previous unit. Text left untouched then goes on meaning that unit.
        if (m_form.unitChoice != kOtherUnit) {
            m_form.unitLabel = m_form.unitChoice;
            m_unitFilledFrom = m_form.unitLabel;
            // Stops the field's own handler from running for this change; the unit is already set
            // and refreshUnits() follows anyway.
            const QSignalBlocker blocker(custom);
            custom->setText(shownUnit(m_form.unitLabel));
        }
        refreshUnits();
    });
    m_baseUnitLine = new QLabel;
    m_baseUnitLine->setObjectName(QStringLiteral("baseUnitLine"));
    body->addWidget(m_baseUnitLine);
    auto *package = new QFrame;
    package->setObjectName(QStringLiteral("packageBox"));
    auto *packageLayout = new QVBoxLayout(package);
    packageLayout->setContentsMargins(0, 6, 0, 6);
    auto *packageTitle = new Text(QStringLiteral("یەکەی دووەم / پاکەت و گۆڕین"));
    QFont bold = packageTitle->font();
    bold.setBold(true);
    packageTitle->setFont(bold);
    packageLayout->addWidget(packageTitle);
    packageLayout->addWidget(muted(tr_(QStringLiteral("نموونە: کیبل بە مەترە، بەڵام 1 لفة = 100 مەتر. ئەوا بنووسە: لفة / 100.")), package));
    auto *packageRow = new QHBoxLayout;
    auto *unitColumn = new QVBoxLayout;
    auto *factorColumn = new QVBoxLayout;
    // The field's own connection was made first and Qt runs connections in that order, so
    // refreshUnits() already finds the new text in the form. The factor field below works the same
    // way.
    connect(field(unitColumn, "packageUnitField", tr_(QStringLiteral("یەکەی دووەم")), tr_(QStringLiteral("لفة / کارتۆن / پەکەت")),
                  &m_form.packageUnit),
            &QLineEdit::textChanged, this, &ProductEditorSheet::refreshUnits);
    connect(field(factorColumn, "packageFactorField", tr_(QStringLiteral("چەند یەکەی بنەڕەتی؟")), QStringLiteral("100"),
                  &m_form.packageFactor),
            &QLineEdit::textChanged, this, &ProductEditorSheet::refreshUnits);
    packageRow->addLayout(unitColumn);
    packageRow->addLayout(factorColumn);
    packageLayout->addLayout(packageRow);
    m_packageLine = new QLabel;
    m_packageLine->setObjectName(QStringLiteral("packageLine"));
    packageLayout->addWidget(m_packageLine);
    body->addWidget(package);
    auto *stockRow = new QHBoxLayout;
    auto *stockColumn = new QVBoxLayout;
    auto *minColumn = new QVBoxLayout;
    // The caption is left empty because it contains the unit; refreshUnits() writes it whenever
    // the unit changes.
    field(stockColumn, "stockField", QString(), QString(), &m_form.stock);
    field(minColumn, "minStockField", tr_(QStringLiteral("سنووری کەمماوە")), QString(), &m_form.minStock);
    stockRow->addLayout(stockColumn);
    stockRow->addLayout(minColumn);
    body->addLayout(stockRow);
    // Takes the caption that field() placed first in the column. It has to be found before the
    // next call, which fills it.
    m_stockLabel = qobject_cast<QLabel *>(stockColumn->itemAt(0)->widget());
    refreshUnits();

    // 8. Warranty and serial numbers.
    section(column, icons::glyph::shield, tr_(QStringLiteral("ضمان و سریاڵی تایبەتی")),
            tr_(QStringLiteral("ئارەزوومەندانە — تەنها بۆ ئەو کاڵایانە چالاکی بکە کە ضمانیان هەیە")), &body);
    auto *warranty = new QCheckBox(tr_(QStringLiteral("ضمان بۆ ئەم جۆرە کاڵایە چالاکە")));
    warranty->setObjectName(QStringLiteral("warrantySwitch"));
    warranty->setChecked(m_form.warrantyEnabled);
    body->addWidget(warranty);
    body->addWidget(muted(tr_(QStringLiteral("سریاڵ لە فرۆشتندا ئارەزوومەندانەیە؛ ئەگەر داخڵ بکرێت ضمانەکە یەکسەر چالاک دەبێت.")), nullptr));
    m_warrantyBox = new QWidget;
    auto *warrantyLayout = new QVBoxLayout(m_warrantyBox);
    warrantyLayout->setContentsMargins(0, 0, 0, 0);
    auto *months = field(warrantyLayout, "warrantyMonthsField", tr_(QStringLiteral("ماوەی ضمان (مانگ)")), QString(),
                         &m_form.warrantyMonths);
    // A hint for on-screen keyboards, not a check. Letters can still be entered, and buildProduct
    // then uses 12 months.
    months->setInputMethodHints(Qt::ImhDigitsOnly);
    warrantyLayout->addWidget(muted(tr_(QStringLiteral("نموونە: 12 بۆ یەک ساڵ ضمان")), nullptr));
    warrantyLayout->addWidget(new QLabel(tr_(QStringLiteral("سریاڵەکان (تا 100 دانە)"))));
    // Starts empty for an existing product too: the serials typed here are added on save, and
    // those already stored are not listed.
    auto *serials = new QPlainTextEdit;
    serials->setObjectName(QStringLiteral("serialField"));
    serials->setPlaceholderText(tr_(QStringLiteral("هەر سریاڵێک لە دێڕێکی جیاواز یان بە , جیا بکەوە")));
    // Room for five lines of text; the description below gets three.
    serials->setFixedHeight(serials->fontMetrics().lineSpacing() * 5 + 16);
    connect(serials, &QPlainTextEdit::textChanged, this, [this, serials] { m_form.serialBatch = serials->toPlainText(); });
    warrantyLayout->addWidget(serials);
    warrantyLayout->addWidget(muted(tr_(QStringLiteral("ئەم سریاڵانە بە ئەم کاڵایەوە دەبەسترێن و تەنها جارێک دەفرۆشرێن.")), nullptr));
    body->addWidget(m_warrantyBox);
    // The box is set by hand at first, because the switch was ticked before its signal was
    // connected. Turning the switch off hides the fields but leaves their texts in the form.
    m_warrantyBox->setVisible(m_form.warrantyEnabled);
    connect(warranty, &QCheckBox::toggled, this, [this](bool on) {
        m_form.warrantyEnabled = on;
        m_warrantyBox->setVisible(on);
    });

    // 9. Notes.
    section(column, 0xe873, tr_(QStringLiteral("تێبینی زیاتر")), tr_(QStringLiteral("ئارەزوومەندانە — وەسف، تایبەتمەندی یان ڕێنمایی")), &body);
    body->addWidget(new Text(QStringLiteral("تێبینی / Description")));
    auto *description = new QPlainTextEdit(m_form.description);
    description->setObjectName(QStringLiteral("descriptionField"));
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 16);
    connect(description, &QPlainTextEdit::textChanged, this,
            [this, description] { m_form.description = description->toPlainText(); });
    body->addWidget(description);

    // 10. Actions.
    auto *actions = new QHBoxLayout;
    // A product being created has nothing to delete, so the button is left out.
    if (m_product) {
        auto *remove = new QPushButton;
        remove->setObjectName(QStringLiteral("deleteProductButton"));
        icons::setButtonIcon(remove, 0xe872, kRed, 22);
        connect(remove, &QPushButton::clicked, this, &ProductEditorSheet::remove);
        actions->addWidget(remove);
    }
    m_saveButton = new TextButton(m_product ? QStringLiteral("گۆڕانکارییەکان پاشەکەوت بکە") : QStringLiteral("کاڵاکە زیاد بکە"));
    m_saveButton->setObjectName(QStringLiteral("saveProductButton"));
    m_saveButton->setProperty("role", QStringLiteral("primary"));
    m_saveButton->setMinimumHeight(46);
    // The slot reads the form, not the widgets, so a new field must write into m_form to be saved.
    connect(m_saveButton, &QPushButton::clicked, this, &ProductEditorSheet::save);
    actions->addWidget(m_saveButton, 1);
    column->addLayout(actions);
    column->addStretch(1);
}

// Empties the tile and fills it again from the form: the photo with an edit badge, or an icon with
// a hint when there is none.
void ProductEditorSheet::refreshPhoto()
{
    // takeAt() passes the layout item to the caller, which must delete it; the widget it held is
    // separate and is retired by itself. A stretch has no widget, so retireWidget() receives null
    // for it.
    while (QLayoutItem *item = m_photoBox->takeAt(0)) {
        retireWidget(item->widget());
        delete item;
    }
    if (!m_form.imageData.isEmpty()) {
        auto *fallback = icons::label(icons::glyph::inventory, ZeltoColors::accent, 30);
        // The icon made above is handed to the image as its fallback.
        auto *image = new SafeDataUriImage(m_form.imageData, SafeDataUriImage::Fit::contain, 640, 640, kPhotoBytes, fallback);
        image->setObjectName(QStringLiteral("productPhoto"));
        m_photoBox->addWidget(image, 1);
        auto *badge = icons::label(0xe3c9, ZeltoColors::accent, 18);
        badge->setObjectName(QStringLiteral("photoEditBadge"));
        m_photoBox->addWidget(badge, 0, Qt::AlignRight | Qt::AlignBottom);
        // Returns early so that the hint for an empty tile is not added beneath the photo.
        return;
    }
    m_photoBox->addStretch(1);
    m_photoBox->addWidget(icons::label(0xe439, ZeltoColors::accent, 40), 0, Qt::AlignHCenter);
    auto *hint = new Text(QStringLiteral("وێنەی کاڵا هەڵبژێرە"));
    hint->setAlignment(Qt::AlignCenter);
    m_photoBox->addWidget(hint);
    m_photoBox->addStretch(1);
}

// Rebuilds all chips rather than changing one, since the selection decides their style and a typed
// group can add a chip. The order comes from chipGroups(), so existing groups keep their places
// when toggled.
void ProductEditorSheet::refreshGroups()
{
    while (QLayoutItem *item = m_groupGrid->takeAt(0)) {
        // This can run from the click of a chip that is being removed. Deleting that chip directly
        // would destroy the sender while its signal is still running.
        retireWidget(item->widget());
        delete item;
    }
    const QStringList chips = chipGroups(m_existingGroups, m_form.selectedGroups);
    for (int i = 0; i < chips.size(); ++i) {
        const QString group = chips.at(i);
        auto *chip = new QPushButton(ZeltoStoredWords::text(group));
        chip->setObjectName(QStringLiteral("groupChoice"));
        // Keeps the stored name on the chip, whose visible text may be a translation.
        chip->setProperty("group", group);
        chip->setCheckable(true);
        const bool on = m_form.selectedGroups.contains(group);
        chip->setChecked(on);
        chip->setStyleSheet(chipStyle(on));
        // The name is captured by value because the list of chips ends with this call.
        connect(chip, &QPushButton::clicked, this, [this, group] {
            // removeOne() returns false when the group was not selected, and then it is appended.
            // The order counts, as buildProduct() may take the first group as the category.
            // Deselecting the last group is allowed; a save then uses "General".
            if (!m_form.selectedGroups.removeOne(group))
                m_form.selectedGroups << group;
            refreshGroups();
        });
        // Four chips in a row: chip 5 lands in row 1, column 1, counted from 0.
        m_groupGrid->addWidget(chip, i / 4, i % 4);
    }
    m_groupCount->setVisible(!m_form.selectedGroups.isEmpty());
    m_groupCount->setText(format::isolateNumbers(product_editor::groupsSelected(int(m_form.selectedGroups.size()))));
}

// Replaces the currency chooser of one side and updates the label beside its price. It touches
// neither the price nor the form.
void ProductEditorSheet::refreshPriceSide(bool saleSide)
{
    // A reference to the QPointer member, so the assignment below is remembered for the next call.
    // On the first call it is null.
    QPointer<QWidget> &chooser = saleSide ? m_saleChooser : m_costChooser;
    retireWidget(chooser);
    const QString currency = saleSide ? m_form.saleCurrency : m_form.costCurrency;
    // A choice leads to _changePriceCurrency(), which comes back here and retires this same
    // chooser while its callback is still running. It must therefore not be deleted on the spot.
    auto *selector = new ProfessionalCurrencySelector(m_state.language(), currency, [this, saleSide](const QString &code) {
        _changePriceCurrency(code, saleSide);
    });
    selector->setObjectName(saleSide ? QStringLiteral("saleCurrencyChooser") : QStringLiteral("costCurrencyChooser"));
    chooser = selector;
    (saleSide ? m_saleChooserBox : m_costChooserBox)->addWidget(selector);
    (saleSide ? m_saleLabel : m_costLabel)->setText(format::currencyCompactLabel(currency, m_state.language()));
}

void ProductEditorSheet::refreshProfit()
{
    // The rates are read from the state each time, so the line follows a rate that changed while
    // the sheet is open.
    const double saleRate = format::baseRateForCurrency(m_form.saleCurrency, m_state.tomanPerUsd, m_state.usdRate);
    const double costRate = format::baseRateForCurrency(m_form.costCurrency, m_state.tomanPerUsd, m_state.usdRate);
    // The result is in base money; the text below shows it in the sale currency even when the
    // purchase currency differs.
    const double profit = profitPerUnit(m_form.sale, saleRate, m_form.cost, costRate);
    m_profit->setText(ZeltoI18n::pick(QStringLiteral("قازانجی یەک دانە"), QStringLiteral("ربح الوحدة"), QStringLiteral("سود هر واحد"),
                                      QStringLiteral("Profit per unit"), QStringLiteral("Birim başına kâr"))
                      + QStringLiteral(": ")
                      + format::localizedSingleMoney(profit, m_form.saleCurrency, m_state.usdRate, m_state.tomanPerUsd));
    m_profit->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;").arg(ZeltoContrast::readable(profit >= 0 ? ZeltoColors::green : kRed).name()));
}

// Redraws the texts that mention the unit and opens the custom field when "another unit" is
// chosen. It only reads the form, so handlers may call it freely.
void ProductEditorSheet::refreshUnits()
{
    m_customUnitBox->setVisible(m_form.unitChoice == kOtherUnit);
    // A translation for display only; m_form.unitLabel keeps the stored word.
    const QString unit = ZeltoStoredWords::text(baseUnit(m_form.unitLabel));
    m_baseUnitLine->setText(tr_(QStringLiteral("یەکەی بنەڕەتی")) + QStringLiteral(": ") + unit);
    // The line is empty while the package unit is blank or the factor is not above 1, and the
    // label is then hidden so it leaves no gap.
    const QString line = packageLine(m_form.packageUnit, m_form.packageFactor, unit);
    m_packageLine->setVisible(!line.isEmpty());
    m_packageLine->setText(line);
    if (m_stockLabel)
        m_stockLabel->setText(tr_(QStringLiteral("بڕی ئێستای کۆگا")) + QStringLiteral(" (") + unit + QLatin1Char(')'));
}

void ProductEditorSheet::refreshSaveButton()
{
    // The two flags are independent, so the end of one task does not free the button while the
    // other still runs. Call this after changing either flag while the sheet stays open.
    m_saveButton->setEnabled(!m_saving && !m_pickingImage);
}

// Moves one price to another currency and keeps its worth: 2 at a rate of 1500 is 3000 in base
// money, and so 3000 at a rate of 1.
void ProductEditorSheet::_changePriceCurrency(const QString &currency, bool saleSide)
{
    // A reference into the form, so the assignment further down changes the stored choice itself.
    QString &current = saleSide ? m_form.saleCurrency : m_form.costCurrency;
    if (currency == current)
        return;
    const double oldRate = format::baseRateForCurrency(current, m_state.tomanPerUsd, m_state.usdRate);
    const double newRate = format::baseRateForCurrency(currency, m_state.tomanPerUsd, m_state.usdRate);
    // convertedPrice() divides by this rate, so a missing one is refused before anything changes.
    // The form keeps its currency and its price.
    if (!(newRate > 0)) {
        MessageBar::showRaw(this, starting_currency::missingRateMessage(currency));
        return;
    }
    QLineEdit *edit = saleSide ? m_sale : m_cost;
    // Setting the text runs the edit's handler, which stores the new price and refreshes the
    // profit while the form still has the old currency. The profit is thus wrong for a moment, and
    // the refresh at the end puts it right.
    edit->setText(convertedPrice(edit->text(), oldRate, newRate));
    current = currency;
    // Makes a chooser that shows the currency now in the form and relabels the price.
    refreshPriceSide(saleSide);
    refreshProfit();
}

void ProductEditorSheet::save()
{
    // A second click, or a save during an image pick, is ignored here even if the button was still
    // enabled.
    if (m_saving || m_pickingImage)
        return;
    // Checked before the flag is set, so the early return leaves the button usable. A name of
    // blanks counts as missing.
    if (m_form.name.trimmed().isEmpty()) {
        MessageBar::show(this, QStringLiteral("ناوی کاڵا پێویستە"));
        return;
    }
    m_saving = true;
    refreshSaveButton();
    // The work below may run long enough for the sheet to be destroyed; the error path asks this
    // pointer first.
    QPointer<ProductEditorSheet> guard(this);
    try {
        // The rates are fetched again at the moment of saving, for the currencies the form holds
        // now.
        const double saleRate = format::baseRateForCurrency(m_form.saleCurrency, m_state.tomanPerUsd, m_state.usdRate);
        const double costRate = format::baseRateForCurrency(m_form.costCurrency, m_state.tomanPerUsd, m_state.usdRate);
        // Without this a price would be multiplied by zero and stored as 0. The negated form also
        // catches a rate that is not a number. Throwing leads to the same message and clean-up as
        // a database error.
        if (!(saleRate > 0) || !(costRate > 0))
            throw StateError(QStringLiteral("Exchange rate is not configured for the selected currency."));
        const Product built = buildProduct(m_form, m_product, saleRate, costRate);
        // Holds the id of an edited product. For a new one it is empty until addProduct() returns
        // the id.
        std::optional<qint64> savedId = built.id;
        if (!m_product)
            savedId = m_state.database.addProduct(built);
        else
            m_state.database.updateProduct(built);
        // From here on the sheet edits the stored product, so a retried save does not add it twice.
        Product saved = built;
        saved.id = savedId;
        m_product = saved;
        // The currencies the owner priced it in, so the product reopens in them.
        if (savedId)
            m_state.database.saveSetting(priceCurrenciesKey(*savedId), priceCurrenciesValue(m_form));
        // The product is stored: a reload that fails now closes the sheet all the same and says so.
        const QString savedBut = after_write::reload(m_state);
        // The saved product by its id (the barcode need not be unique).
        for (const Product &product : m_state.products) {
            // The reloaded copy replaces the one built from the form. If the list does not hold
            // it, for example after a failed reload, the built copy is used.
            if (savedId && product.id == savedId) {
                saved = product;
                break;
            }
        }
        m_product = saved;
        // Serials come after the product because they are attached to its id. If adding them
        // fails, the product is already stored; the sheet stays open with the serial text, and the
        // next save updates the product and tries the serials again.
        const QStringList serials = splitSerials(m_form.serialBatch);
        if (!serials.isEmpty() && saved.id)
            m_state.database.addProductSerials(*saved.id, serials);
        // Set before accept(), which closes the sheet.
        m_result = saved;
        m_saving = false;
        // Fetched while the sheet is certain to exist. The notice about a failed reload goes to
        // the parent, since the sheet itself is closing.
        QWidget *host = parentWidget();
        accept();
        if (!savedBut.isEmpty() && host)
            MessageBar::showRaw(host, savedBut, true);
        // A successful save ends here; the lines after the catch are for a failed one.
        return;
    } catch (const std::exception &error) {
        // If the sheet is gone, neither the message nor the flag below may be touched.
        if (!guard)
            return;
        MessageBar::showRaw(this, tr_(QStringLiteral("هەڵە")) + QStringLiteral(": ") + ZeltoServiceMessages::shown(error), true);
    }
    // Gives the button back so that the user can correct the form and try again.
    m_saving = false;
    refreshSaveButton();
}

void ProductEditorSheet::remove()
{
    // Without an id there is no stored row to delete, and a running save must finish first.
    if (!m_product || !m_product->id || m_saving)
        return;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    common::ConfirmOptions options;
    options.confirmText = tr_(QStringLiteral("سڕینەوە"));
    options.danger = true;
    options.icon = 0xe92b;
    // The sheet could be closed or destroyed while the question is on screen.
    QPointer<ProductEditorSheet> guard(this);
    const bool confirmed = common::confirmDialog(
        this, tr_(QStringLiteral("سڕینەوەی کاڵا")),
        tr_(QStringLiteral("دڵنیایت لە سڕینەوەی «")) + m_product->name + QStringLiteral("»؟\n\n")
            + tr_(QStringLiteral("تۆمارە کۆنەکانی وەسڵ و کڕین وەک بەڵگە دەمێننەوە، بەڵام کاڵاکە لە کاتالۆگ و POS لادەبرێت.")),
        options);
    // The order of the two tests does not matter, but both must come before the next use of a
    // member.
    if (!confirmed || !guard)
        return;
    // Blocks saving while the delete runs, so the product is not written again in between.
    m_saving = true;
    refreshSaveButton();
    try {
        m_state.database.deleteProduct(*m_product->id);
        // The removed product is the result and the sheet is accepted, just as after a save.
        m_result = m_product;
        m_saving = false;
        accept();
    } catch (const std::exception &error) {
        // The product is still there after a failure, so the sheet stays open and usable.
        m_saving = false;
        refreshSaveButton();
        const QString prefix = ZeltoI18n::pick(QStringLiteral("سڕینەوە سەرکەوتوو نەبوو: "), QStringLiteral("تعذر الحذف: "),
                                               QStringLiteral("حذف انجام نشد: "), QStringLiteral("Could not delete the product: "), QStringLiteral("Ürün silinemedi: "));
        MessageBar::showRaw(this, prefix + ZeltoServiceMessages::shown(error), true);
    }
}

// Asks where the photo should come from and returns "gallery" or "camera". Closing the sheet
// without a choice returns an empty text.
QString ProductEditorSheet::chooseImageSource()
{
    access_kit::BottomSheet sheet(this, 520);
    sheet.setObjectName(QStringLiteral("imageSourceSheet"));
    // Taken from the editor, so the small sheet runs in the same direction.
    sheet.setLayoutDirection(layoutDirection());
    auto *layout = new QVBoxLayout(&sheet);
    auto *handle = new QFrame(&sheet);
    handle->setFixedSize(44, 5);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(ZeltoColors::muted.name()));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addWidget(new Text(QStringLiteral("سەرچاوەی وێنە هەڵبژێرە"), &sheet));
    QString chosen;
    // The code names the choice for the caller and also ends the button's object name; the label
    // is only what is shown.
    const std::pair<const char *, const char16_t *> entries[] = {{"gallery", u"هەڵبژاردن لە گالەری"},
                                                                   {"camera", u"وێنەگرتن بە کامێرا"}};
    for (const auto &[code, label] : entries) {
        auto *button = new TextButton(QString::fromUtf16(label), &sheet);
        button->setObjectName(QStringLiteral("imageSource_") + QString::fromLatin1(code));
        // A copy for the lambda, since a structured binding cannot be captured before C++20.
        const QString value = QString::fromLatin1(code);
        // The local variables are captured by reference. That holds because exec() below does not
        // return until the sheet is closed, and the connection ends with the sheet.
        connect(button, &QPushButton::clicked, &sheet, [&sheet, &chosen, value] {
            chosen = value;
            sheet.accept();
        });
        layout->addWidget(button);
    }
    sheet.exec();
    return chosen;
}

// Lets the user choose a photo and puts it into the form as a data URI. The product itself is
// unchanged until save().
void ProductEditorSheet::pickImage()
{
    // Both the source sheet and the picker can keep control for a long time, so the editor may be
    // gone when they return.
    QPointer<ProductEditorSheet> guard(this);
    const QString source = chooseImageSource();
    // An empty source means the choice was dismissed. The flag is tested after that sheet closes,
    // so a second pick cannot start while one is running.
    if (source.isEmpty() || !guard || m_pickingImage)
        return;
    // Keeps save() from storing the product with the old photo while a new one is being prepared.
    m_pickingImage = true;
    refreshSaveButton();
    try {
        ImagePicker::Request request;
        request.source = source == QLatin1String("camera") ? ImagePicker::Source::camera : ImagePicker::Source::gallery;
        request.quality = 100;
        request.requestFullMetadata = false;
        const std::unique_ptr<PickedImage> file = ImagePicker::instance().pickImage(request);
        // No file means nothing was picked, and the present photo stays without a message.
        if (guard && file) {
            const SafeImageResult result = SafeImageUploadService::encodeFile(*file, QStringLiteral("Product image"), kPhotoBytes);
            // The encoder has three outcomes: cancelled, which is silent; a data URI, which
            // becomes the photo; or neither, which shows the encoder's message or a general one.
            // The old photo stays unless there is a data URI.
            if (!result.cancelled) {
                if (result.dataUri) {
                    m_form.imageData = *result.dataUri;
                    refreshPhoto();
                } else {
                    MessageBar::showRaw(this, result.message ? *result.message : tr_(QStringLiteral("وێنەکە نەتوانرا ئامادە بکرێت.")),
                                        true);
                }
            }
        }
    } catch (const std::exception &) {
        // The photo in the form is still the old one here, because it is replaced only after a
        // successful encoding.
        if (guard)
            MessageBar::show(this, QStringLiteral("Upload ـی وێنە تەواو نەبوو؛ بەرنامەکە پارێزراوە."), true);
    }
    // Reached after success, cancellation and error alike, so each of them gives the save button
    // back if the sheet still exists.
    if (!guard)
        return;
    m_pickingImage = false;
    refreshSaveButton();
}
