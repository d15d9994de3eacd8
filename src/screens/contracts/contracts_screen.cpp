/*
 * Draws the contracts page and runs its actions: filtering, searching, creating a contract and
 * making its PDF. The search field is built once and stays, while rebuild replaces the widgets
 * above and below it from AppState. Search and filter changes set m_listChanged and rebuild at
 * once; changes of the state go through m_redraw and keep the number of tiles already made. Two
 * languages are in play: the interface language is read from the state at each use, and
 * m_documentLanguage, chosen in the menu, goes to new drafts and PDFs.
 */
#include "screens/contracts/contracts_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "screens/access/access_kit.h"
#include "screens/contracts/contract_draft_sheet.h"
#include "screens/customers/sheet_kit.h"
#include "services/pdf/contract_pdf.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/lazy_rows.h"
#include "widgets/page_refresh.h"
#include "widgets/page_stack.h"
#include "widgets/text.h"
#include "widgets/scroll_column.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace contract_texts;
using namespace sheet_kit;

namespace {

constexpr char16_t kGavel = 0xe90e;
constexpr char16_t kShare = 0xe80d;

QLabel *plain(const QString &text, QWidget *parent, double size = 9, bool bold = false, const QColor &color = {})
{
    return access_kit::label(text, parent, size, bold, color);
}

} // namespace

// The document language starts as the interface language and from then on changes only through the
// menu, so a later switch of the interface leaves it alone. The search field sits between the two
// holders, outside what rebuild replaces, and so keeps its text, cursor and focus while the user
// types.
ContractsScreen::ContractsScreen(AppState &state, std::function<void()> goHome, QWidget *parent)
    : QWidget(parent), m_state(state), m_goHome(std::move(goHome)), m_documentLanguage(uiLanguage(state.language()))
{
    setObjectName(QStringLiteral("contractsScreen"));
    auto *column = scrollColumnIn(this, QMargins(16, 16, 16, 100));
    QWidget *page = column->parentWidget();
    auto *top = new QWidget(page);
    m_topHolder = new QVBoxLayout(top);
    m_topHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(top);
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("contractSearchField"));
    m_search->addAction(icons::readableIcon(icons::glyph::search, kGrey, 18), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // Set before rebuild, which reads the flag to decide whether the list starts again from
        // its first batch.
        m_listChanged = true;
        rebuild();
    });
    column->addWidget(m_search);
    auto *list = new QWidget(page);
    m_listHolder = new QVBoxLayout(list);
    m_listHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    column->addStretch(1);
    // Needs m_search and both holders to exist already: rebuild sets the placeholder, reads the
    // search text and adds its widgets to the holders.
    rebuild();
    m_redraw = new PageRefresh(this, [this] { rebuild(); });
    connect(&m_state, &AppState::changed, this, [this] {
        // Changes signalled while the state is still loading are not drawn, which spares the page
        // a redraw from half-loaded data.
        if (!m_state.loading)
            m_redraw->request();
    });
}

QString ContractsScreen::t(const QString &ku, const QString &ar, const QString &en, const QString &fa) const
{
    // The language is looked up at each call, so a rebuild after a language change gives the new
    // words without any stored text to update. An empty fa leads to the Persian fallback.
    return contract_texts::t(uiLanguage(m_state.language()), ku, ar, en, fa);
}

QList<ContractRecord> ContractsScreen::visibleContracts() const
{
    // Returns copies in the order of the state. The caller can keep them after m_state.contracts
    // has been replaced.
    QList<ContractRecord> shown;
    for (const ContractRecord &contract : m_state.contracts)
        if (passes(contract, m_filter, m_search->text()))
            shown.append(contract);
    return shown;
}

void ContractsScreen::setFilter(Filter filter)
{
    m_filter = filter;
    // Both members must be set before rebuild: it checks the pill that equals m_filter, and the
    // flag makes the list start over instead of keeping the old tile count.
    m_listChanged = true;
    rebuild();
}

void ContractsScreen::rebuild()
{
    // A rebuild can start from a click on a filter pill that lives inside m_list, so the old
    // widgets must outlive the signal being handled. They are hidden and taken out of the layout
    // now, and deleted when control is back in the event loop. On the first call both pointers are
    // null and nothing happens.
    for (QPointer<QWidget> *old : {&m_top, &m_list})
        if (*old) {
            (*old)->hide();
            (*old)->setParent(nullptr);
            (*old)->deleteLater();
        }
    const Language ui = uiLanguage(m_state.language());
    const Qt::LayoutDirection direction = isRtl(ui) ? Qt::RightToLeft : Qt::LeftToRight;
    // The direction is set on the screen and again on the new top and list widgets, which are
    // created without a parent and join the page only at the end.
    setLayoutDirection(direction);
    m_search->setPlaceholderText(t(QStringLiteral("گەڕان بە ناو، ژمارەی عقد یان وەسڵ..."), QStringLiteral("ابحث بالاسم أو رقم العقد أو الفاتورة..."),
                                   QStringLiteral("Search name, contract or invoice...")));

    auto *top = new QWidget;
    top->setLayoutDirection(direction);
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *home = new QPushButton(top);
    home->setObjectName(QStringLiteral("contractsHomeButton"));
    home->setFlat(true); // a gold icon on the page, not on the gold fill
    icons::setButtonIcon(home, 0xe88a, kGold, 22);
    home->setToolTip(t(QStringLiteral("گەڕانەوە بۆ سەرەکی"), QStringLiteral("العودة للرئيسية"), QStringLiteral("Back to home")));
    connect(home, &QPushButton::clicked, this, &ContractsScreen::_goHome);
    header->addWidget(home, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(plain(t(QStringLiteral("عقد و ڕێککەوتنەکان"), QStringLiteral("العقود والاتفاقيات"), QStringLiteral("Contracts & agreements")), top, 15, true));
    titles->addWidget(plain(t(QStringLiteral("عقدی ئامادەی چاپ، ضمان و پەیوەندی بە وەسڵی فرۆشتن"), QStringLiteral("عقود جاهزة للطباعة وضمان وربط بالفواتير"),
                              QStringLiteral("Print-ready agreements, warranty and invoice links")),
                            top, 8.5, false, kGrey));
    header->addLayout(titles, 1);
    // This menu chooses the language of the documents, not of the page.
    auto *language = new QToolButton(top);
    language->setObjectName(QStringLiteral("contractLanguageMenu"));
    icons::setButtonIcon(language, icons::glyph::translate, kGold, 22);
    language->setToolTip(t(QStringLiteral("زمان"), QStringLiteral("اللغة"), QStringLiteral("Language"), QStringLiteral("زبان")));
    language->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(language);
    QList<Language> offered = {Language::ku, Language::ar, Language::fa, Language::en};
    // Turkish joins the menu only when the translation engine reports it as available; the other
    // four are offered unconditionally.
    if (ZeltoI18n::isLanguageAvailable(QStringLiteral("tr")))
        offered << Language::tr;
    for (const Language choice : offered) {
        QAction *action = menu->addAction(ZeltoI18n::languageName(code(choice), m_state.language()));
        action->setObjectName(QStringLiteral("documentLanguage_") + code(choice));
        // Only the member changes and nothing is redrawn. The choice takes effect at the next PDF,
        // share or new draft, and it outlasts a rebuild because it is not kept in the menu.
        connect(action, &QAction::triggered, this, [this, choice] { m_documentLanguage = choice; });
    }
    language->setMenu(menu);
    header->addWidget(language, 0, Qt::AlignTop);
    auto *add = new QPushButton(top);
    add->setObjectName(QStringLiteral("addContractButton"));
    add->setFlat(true);
    icons::setButtonIcon(add, icons::glyph::add, kGold, 22);
    connect(add, &QPushButton::clicked, this, &ContractsScreen::_createContract);
    header->addWidget(add, 0, Qt::AlignTop);
    column->addLayout(header);

    // Totals cover all contracts in the state, whatever the filter or search. With five contracts,
    // two of them linked, the tiles show 5 and 2 even while the Standalone pill lists 3. Amounts
    // are added as they stand, without conversion, and shown with m_state.currency.
    double sum = 0;
    int linked = 0;
    for (const ContractRecord &contract : m_state.contracts) {
        sum += contract.total;
        linked += isLinked(contract) ? 1 : 0;
    }
    QFrame *hero = card(top, "contractsHero", kGold, true, 20);
    auto *heroRow = new QHBoxLayout(hero);
    heroRow->addWidget(icons::label(icons::glyph::shield, kGold, 34, hero));
    auto *heroTexts = new QVBoxLayout;
    heroTexts->addWidget(plain(t(QStringLiteral("بەڕێوەبردنی فەرمی عقدەکان"), QStringLiteral("إدارة العقود الاحترافية"),
                                 QStringLiteral("Davazerovovu contract management")),
                               hero, 11, true, Qt::white));
    heroTexts->addWidget(plain(t(QStringLiteral("دەقی ئامادە، ضمان و شوێنی واژوو"), QStringLiteral("نص جاهز وضمان وتوقيع"),
                                 QStringLiteral("Ready text, warranty and signatures")),
                               hero, 8.5, false, QColor(0xC9, 0xD1, 0xDB)));
    auto *heroSum = plain(format::money(sum) + QLatin1Char(' ') + m_state.currency, hero, 12, true, kGold);
    heroSum->setObjectName(QStringLiteral("contractsSum"));
    heroTexts->addWidget(heroSum);
    heroRow->addLayout(heroTexts, 1);
    auto *heroCount = plain(QString::number(m_state.contracts.size()), hero, 26, true, Qt::white);
    heroCount->setObjectName(QStringLiteral("contractsCount"));
    heroRow->addWidget(heroCount);
    column->addWidget(hero);

    auto *metrics = new QHBoxLayout;
    // Each entry holds the icon, the colour, the value, the caption and the object name passed to
    // card. The sum tile uses the currency as its caption. The value labels share the name
    // "metricValue", so one is told from another by its tile.
    const QList<std::tuple<char16_t, QColor, QString, QString, const char *>> tiles = {
        {0xe873, kGold, QString::number(m_state.contracts.size()), t(QStringLiteral("هەموو عقدەکان"), QStringLiteral("كل العقود"), QStringLiteral("All")), "metricAllContracts"},
        {sheet_kit::glyph::link, kBlue, QString::number(linked), t(QStringLiteral("بە وەسڵ"), QStringLiteral("بفاتورة"), QStringLiteral("Linked")), "metricLinked"},
        {icons::glyph::wallet, kGreen, format::money(sum), m_state.currency, "metricSum"},
    };
    for (const auto &[glyphCode, color, value, label, name] : tiles) {
        QFrame *tile = card(top, name, color, false, 14);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->addWidget(icons::label(glyphCode, color, 20, tile));
        auto *valueLabel = plain(value, tile, 13, true);
        valueLabel->setObjectName(QStringLiteral("metricValue"));
        tileColumn->addWidget(valueLabel);
        tileColumn->addWidget(plain(label, tile, 8, false, kGrey));
        metrics->addWidget(tile, 1);
    }
    column->addLayout(metrics);
    alignToReadingSide(top);
    // Remembered so that the next rebuild can find and remove it; m_list is kept for the same
    // reason.
    m_top = top;
    m_topHolder->addWidget(top);

    auto *list = new QWidget;
    list->setLayoutDirection(direction);
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    // The pills scroll sideways when the page is narrow.
    auto *pillStrip = new QScrollArea(list);
    pillStrip->setObjectName(QStringLiteral("contractFilterStrip"));
    pillStrip->setFrameShape(QFrame::NoFrame);
    // Lets the row grow to the width of the strip. The stretch after the last pill then takes the
    // spare room, and the pills keep their natural width.
    pillStrip->setWidgetResizable(true);
    pillStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pillStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *pillRow = new QWidget(pillStrip);
    pillRow->setAutoFillBackground(false);
    auto *filters = new QHBoxLayout(pillRow);
    filters->setContentsMargins(0, 0, 0, 0);
    const QList<std::tuple<Filter, QString, const char *>> pills = {
        {Filter::all, t(QStringLiteral("هەموو"), QStringLiteral("الكل"), QStringLiteral("All")), "contractFilterAll"},
        {Filter::linked, t(QStringLiteral("بە وەسڵ"), QStringLiteral("بفاتورة"), QStringLiteral("Linked")), "contractFilterLinked"},
        {Filter::standalone, t(QStringLiteral("سەربەخۆ"), QStringLiteral("مستقل"), QStringLiteral("Standalone")), "contractFilterStandalone"},
    };
    for (const auto &[filter, label, name] : pills) {
        auto *pill = new QPushButton(label, pillRow);
        pill->setObjectName(QString::fromLatin1(name));
        pill->setCheckable(true);
        // The checked look comes from m_filter and not from the click itself. A click toggles the
        // old pill, but setFilter then replaces the whole row, so clicking the chosen pill again
        // leaves it chosen.
        pill->setChecked(filter == m_filter);
        // Chosen: a gold tint, a gold border and gold words; else the plain ground, a grey border
        // and grey words.
        pill->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; color: %2;"
                                           " border-radius: 14px; padding: 5px 14px; }"
                                           " QPushButton:checked { background: %3; border: 1px solid %4; color: %5;"
                                           " font-weight: 700; }")
                                .arg(tinted(kGrey, 0.45).name(QColor::HexArgb), ZeltoContrast::readable(kGrey, 4.5).name(),
                                     tinted(kGold, 0.14).name(QColor::HexArgb), kGold.name(),
                                     ZeltoContrast::readable(kGold).name()));
        // A named copy, because a structured binding cannot be captured by a lambda before C++20.
        // It is captured by value since the click comes long after the loop and its list are gone.
        const Filter chosen = filter;
        connect(pill, &QPushButton::clicked, this, [this, chosen] { setFilter(chosen); });
        filters->addWidget(pill);
    }
    filters->addStretch(1);
    pillStrip->setWidget(pillRow);
    // Measured after the pills are added, as the height comes from their size hint. The fixed
    // height keeps the scroll area from taking vertical room from the records below.
    pillStrip->setFixedHeight(pillRow->sizeHint().height() + 4);
    listColumn->addWidget(pillStrip);
    // Taken once, so the count label, the empty notice and the rows agree with one another.
    const QList<ContractRecord> shown = visibleContracts();
    auto *recordsRow = new QHBoxLayout;
    recordsRow->addWidget(plain(t(QStringLiteral("تۆمارەکان"), QStringLiteral("سجل العقود"), QStringLiteral("Contract records")), list, 11, true), 1);
    auto *count = plain(QString::number(shown.size()), list, 10, true, kGold);
    count->setObjectName(QStringLiteral("shownCount"));
    recordsRow->addWidget(count);
    listColumn->addLayout(recordsRow);
    if (shown.isEmpty())
        listColumn->addWidget(new EmptyState(0xe2c7, t(QStringLiteral("هیچ عقدێک نەدۆزرایەوە"), QStringLiteral("لا توجد عقود"), QStringLiteral("No contracts found")),
                                             {}, {}, {}, list));
    // Every contract is listed, its tile made as it nears the screen; a redraw keeps the tiles
    // already scrolled through.
    if (!shown.isEmpty()) {
        auto *holder = new QWidget(list);
        holder->setObjectName(QStringLiteral("contractList"));
        // Must be read before m_rows is overwritten on the next line. If 60 tiles were made and
        // only the state changed, the new list again starts with 60 and the reader keeps their
        // place; after a new filter or search it starts with kBatch.
        const qsizetype made = m_rows && !m_listChanged ? m_rows->made() : LazyRows::kBatch;
        // The callback makes tiles later, after this method has returned, so it holds its own copy
        // of the shown contracts. Index i then still points at the right record when the state has
        // been reloaded in between.
        m_rows = new LazyRows(
            holder, shown.size(), [this, shown](qsizetype i, QWidget *parent) { return contractTile(shown[i], parent); }, made, 8);
        listColumn->addWidget(holder);
    }
    // Cleared only after the tile count was chosen above. From here on, redraws caused by the
    // state count as the same list until the search or the filter changes.
    m_listChanged = false;
    alignToReadingSide(list);
    m_list = list;
    m_listHolder->addWidget(list);
}

// The invoice link decides the look of the tile: blue with a link icon and the invoice number, or
// gold with another icon and the words for an independent contract. The list calls it once for
// each row it makes.
QWidget *ContractsScreen::contractTile(const ContractRecord &contract, QWidget *parent)
{
    const bool linked = isLinked(contract);
    QFrame *tile = card(parent, "contractTile", linked ? kBlue : kGold);
    auto *tileColumn = new QVBoxLayout(tile);
    auto *row = new QHBoxLayout;
    row->addWidget(icons::label(linked ? sheet_kit::glyph::link : kGavel, linked ? kBlue : kGold, 24, tile));
    auto *texts = new QVBoxLayout;
    texts->addWidget(access_kit::latinLabel(contract.contractNo, tile, 9.5, true));
    // The name goes through the stored-words helper for display only; the buttons below pass on
    // the record with its name as stored.
    texts->addWidget(plain(ZeltoStoredWords::text(contract.customerName), tile, 10, true));
    texts->addWidget(plain(linked ? t(QStringLiteral("وەسڵ"), QStringLiteral("فاتورة"), QStringLiteral("Invoice")) + QStringLiteral(": ") + contract.invoiceNo
                                  : t(QStringLiteral("عقدی سەربەخۆ"), QStringLiteral("عقد مستقل"), QStringLiteral("Independent contract")),
                           tile, 8.5, false, kGrey));
    row->addLayout(texts, 1);
    auto *total = plain(format::money(contract.total) + QLatin1Char(' ') + m_state.currency, tile, 9.5, true, kGold);
    total->setObjectName(QStringLiteral("contractTotal"));
    row->addWidget(total, 0, Qt::AlignTop);
    tileColumn->addLayout(row);
    auto *pdf = new QPushButton(t(QStringLiteral("PDF / چاپ"), QStringLiteral("PDF / طباعة"), QStringLiteral("PDF / Print")), tile);
    pdf->setObjectName(QStringLiteral("contractPdfButton"));
    icons::setButtonIcon(pdf, sheet_kit::glyph::pdf, kGold, 18);
    pdf->setProperty("variant", QStringLiteral("outlined"));
    // The record is captured by value. The reference received here belongs to the list's copy,
    // which may be gone by the time of the click.
    connect(pdf, &QPushButton::clicked, this, [this, contract] { _contractPdf(contract, false); });
    auto *share = new QPushButton(t(QStringLiteral("ناردن"), QStringLiteral("إرسال"), QStringLiteral("Share")), tile);
    share->setObjectName(QStringLiteral("contractShareButton"));
    // The icon colour is the same as the #071019 of the button's words in the style sheet below.
    // Change both together, or icon and text will differ.
    icons::setButtonIcon(share, kShare, QColor(0x07, 0x10, 0x19), 18);
    share->setStyleSheet(QStringLiteral("QPushButton { background: #D8A33E; color: #071019; border-radius: 8px; padding: 6px 12px; }"));
    connect(share, &QPushButton::clicked, this, [this, contract] { _contractPdf(contract, true); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pdf, 1);
    buttons->addWidget(share, 1);
    tileColumn->addLayout(buttons);
    return tile;
}

// A callback given to the constructor takes precedence, and the page stack is then left alone.
void ContractsScreen::_goHome()
{
    if (m_goHome) {
        m_goHome();
        return;
    }
    // Opened without a callback (the manager centre): back to the first page of the stack.
    PageStack *stack = PageStack::of(this);
    // Pops until the page on top stands at place 0. From place 2 it pops twice and stops there, so
    // the first page is not removed. Without a stack the loop does not run.
    while (stack && stack->top() && stack->placeOf(stack->top()) > 0)
        stack->pop();
}

void ContractsScreen::_createContract()
{
    // exec runs its own event loop, during which this screen may be destroyed. The guard turns
    // null in that case, and it is tested before any member is used again.
    QPointer<ContractsScreen> guard(this);
    ContractDraftSheet sheet(m_state, m_documentLanguage, this);
    if (sheet.exec() != QDialog::Accepted || !guard)
        return;
    // The sheet closes only once the row is written: a reload that fails after it leaves the
    // contract saved, and the message says both.
    try {
        // Reads the data again so the new contract can appear. The list is not rebuilt here; the
        // page redraws when AppState signals a change.
        m_state.reload();
    } catch (const std::exception &error) {
        // The log gets the error's own text, while the person gets wording in the interface
        // language. The Persian sentences are passed in full because the fallback table has no
        // entry for them.
        qDebug().noquote() << QStringLiteral("ZELTO CONTRACT SAVE ERROR: ") + core::errorText(error);
        if (guard)
            access_kit::showMessage(this, t(QStringLiteral("عقدەکە پاشەکەوت کرا."), QStringLiteral("تم حفظ العقد."),
                                            QStringLiteral("The contract was saved."), QStringLiteral("قرارداد ذخیره شد."))
                                              + QLatin1Char('\n')
                                              + t(QStringLiteral("نوێکردنەوەی لیستی عقدەکان سەرکەوتوو نەبوو:"),
                                                  QStringLiteral("تعذر تحديث قائمة العقود:"),
                                                  QStringLiteral("The contract list could not be refreshed:"),
                                                  QStringLiteral("به‌روزرسانی فهرست قراردادها ناموفق بود:"))
                                              + QLatin1Char(' ') + ZeltoServiceMessages::forPerson(error, m_state.language()),
                                    6000);
    }
}

// Serves both buttons of a tile: the same PDF bytes are built, and share only decides where they
// go. The document is written in m_documentLanguage, while an error message follows the interface
// language.
void ContractsScreen::_contractPdf(const ContractRecord &contract, bool share)
{
    QPointer<ContractsScreen> guard(this);
    try {
        // The contract is the tile's copy, but the shop details, logo and rates are read from the
        // state at the moment of the click, so a PDF made later can carry newer rates than an
        // earlier one.
        const QByteArray bytes = ContractPdf::build(m_state.businessAddress, m_state.businessPhone, contract, code(m_documentLanguage),
                                                    m_state.businessLogoData, m_state.shopName, m_state.tomanPerUsd, m_state.usdRate);
        // The preview below takes this screen as an argument, so the method stops if the page has
        // gone in the meantime. Sharing is given up too in that case.
        if (!guard)
            return;
        if (share)
            PdfService::shareBytes(bytes, contract.contractNo);
        else
            PdfService::previewBytes(this, bytes, contract.contractNo);
    } catch (const std::exception &error) {
        // Failures in building, sharing and previewing arrive here alike, which is why the message
        // names both creating and sharing. The error is logged even when the page has gone, but
        // shown only while it exists.
        qDebug().noquote() << QStringLiteral("ZELTO CONTRACT PDF ERROR: ") + core::errorText(error);
        if (guard)
            access_kit::showMessage(this, t(QStringLiteral("دروستکردن یان ناردنی PDF سەرکەوتوو نەبوو: "), QStringLiteral("تعذر إنشاء أو إرسال ملف PDF: "),
                                            QStringLiteral("The PDF could not be created or shared: "))
                                              + ZeltoServiceMessages::forPerson(error, m_state.language()));
    }
}
