/*
 * Shows the fixed-asset tab and handles the dialogs and confirmations behind its buttons. The
 * cards and rows are drawn from m_lists, the result of the last read, through callbacks that fetch
 * their values when shown. A button opens a form or a confirmation; the typed text is converted
 * and handed to the service inside run(), which then has the lists read again, so the tab changes
 * through that read and not through edits made here. Actions that can carry a wallet, and the
 * posting of a depreciation run, also ask run() to reload the application state. Depreciation
 * takes two steps: a run is calculated first, then posted or voided from its row.
 */
#include "screens/workforce/workforce_assets_control_center_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "services/workforce/workforce_asset_pdf_service.h"
#include "widgets/icon.h"
#include "core/i18n/zelto_i18n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <QVBoxLayout>

using form_ui::isolated;

namespace {

// Turns the key of a choice into an optional id. The "—" entry of the forms has an empty key and
// becomes nullopt, while "12" becomes 12. Conversion failure is not checked, so text that is no
// number would come out as id 0; use it for option keys and not for typed text.
std::optional<qint64> chosenId(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional<qint64>(value.toLongLong());
}

// A whole number of months, typed without a fraction.
int typedMonths(const QString &text)
{
    // toInt reports failure only through ok, returning 0. Without the flag a mistyped life would
    // pass on as 0 months.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // " 60 " gives 60, while "12.5", "abc" and a blank text throw. The range is not looked at
    // here: 0 and negative numbers are returned as typed.
    if (!ok)
        throw FormatError(QStringLiteral("Invalid number: ") + text.trimmed());
    return value;
}

} // namespace

// Builds the tab once from parts that refresh themselves. Lists and conditions are passed as
// lambdas over m_lists and not as values, so each later read shows up without building the tab
// again. A list copied here would stay at what it held when the tab was made.
QWidget *WorkforceAssetsControlCenterScreen::assetsTab()
{
    // Button and section texts are given untranslated, because the builders translate them
    // whenever the page is shown. The dialogs further down call tr_ themselves, as their texts are
    // needed just once, on opening.
    QPushButton *add = button(QStringLiteral("موڵک زیاد بکە"), [this] { addAsset(); }, true, "addAsset", 0xe145);
    QPushButton *depreciation = button(QStringLiteral("هەژمارکردنی کەمبوونەوە [run depreciation]"), [this] { runDepreciation(); },
                                       false, "runDepreciation", 0xe8e3);
    QPushButton *pdf = button(QStringLiteral("تۆماری PDF"), [this] { assetRegisterPdf(); }, false, "assetRegisterPdf", 0xe415);
    // The asset form requires a category, so adding stays disabled until the list of categories
    // has an entry.
    enableWhen(add, [this] { return !m_lists.assetCategories.isEmpty(); });
    enableWhen(depreciation, [this] { return !m_lists.assets.isEmpty(); });
    // The register can be printed while another action runs.
    live_part::add(pdf, [this, pdf] { untrackBusy(pdf, !m_lists.assets.isEmpty()); });
    QWidget *actions = buttonRow({button(QStringLiteral("پۆلی موڵک"), [this] { addAssetCategory(); }, true, "addAssetCategory", 0xe574),
                                  add, depreciation, pdf});

    // The row builder gets a held row and its lambdas keep that handle, reading the fields through
    // it each time they are asked. The widget from empty() is what the column has for a list
    // without rows.
    QWidget *register_ = live_part::rowColumn([this] { return m_lists.assets; }, [this](const HeldRow &asset) { return assetCard(asset); },
                                   empty(QStringLiteral("هیچ موڵکێکی جێگیر نییە")), 6);

    QWidget *runs = live_part::rowColumn([this] { return m_lists.depreciationRuns; }, [this](const HeldRow &runRow) {
        // The status is looked up on each call, so the glyph colour, the chip and the choice of
        // buttons below follow the row's present status and can't drift apart.
        const auto status = [runRow] { return runRow->value(QStringLiteral("status")).toString(); };
        // stateBox makes its widgets anew only when this answer changes. A run that leaves
        // "calculated" goes from "open" to the empty text, and the two buttons give way to a chip.
        // A change between two other statuses keeps the empty text, and so the same chip, which
        // still reads the status itself.
        QWidget *decision = stateBox([status] { return status() == QLatin1String("calculated") ? QStringLiteral("open") : QString(); },
                                     [this, runRow, status]() -> QList<QWidget *> {
                                         if (status() != QLatin1String("calculated"))
                                             return {statusChip(status)};
                                         // A run that can no longer be posted is voided, so it stops blocking
                                         // later runs and disposals.
                                         return {button(QStringLiteral("تۆمارکردن [post]"),
                                                        [this, runRow] { confirmPostDepreciation(Row(*runRow)); }, true,
                                                        "postDepreciation"),
                                                 button(QStringLiteral("پووچەڵکردنەوە"),
                                                        [this, runRow] { voidDepreciation(Row(*runRow)); }, false,
                                                        "voidDepreciation")};
                                     });
        QWidget *line = listRow(
            rowGlyph(0xe8e3, [status] { return statusColor(status()); }),
            [runRow] {
                // The first ten characters are the date part of a stored YYYY-MM-DD date, so a
                // time behind it is not shown.
                return runRow->value(QStringLiteral("run_no")).toString() + QStringLiteral(" • ")
                    + runRow->value(QStringLiteral("through_date")).toString().left(10);
            },
            [this, runRow] { return money(runRow->value(QStringLiteral("total_depreciation"))); }, {decision});
        line->setObjectName(QStringLiteral("depreciationRow"));
        return line;
    }, empty(QStringLiteral("هیچ خولێکی کەمبوونەوە نییە")), 6);

    // Same pattern as the depreciation rows, but the status that leaves something to do is
    // "scheduled". Every other status shows just its chip.
    QWidget *orders = live_part::rowColumn([this] { return m_lists.maintenance; }, [this](const HeldRow &order) {
        const auto status = [order] { return order->value(QStringLiteral("status")).toString(); };
        QWidget *decision = stateBox([status] { return status() == QLatin1String("scheduled") ? QStringLiteral("open") : QString(); },
                                     [this, order, status]() -> QList<QWidget *> {
                                         if (status() != QLatin1String("scheduled"))
                                             return {statusChip(status)};
                                         // The order is copied when the button is pressed, so
                                         // completeMaintenance works on one snapshot while its
                                         // dialog is open, whatever happens to the held row
                                         // meanwhile. The tooltip is a lambda so that its text is
                                         // translated when asked for.
                                         return {iconButton(0xe2e6, QColor(0x35, 0xC9, 0x78),
                                                            [] { return tr_(QStringLiteral("تەواوکردن")); },
                                                            [this, order] { completeMaintenance(Row(*order)); },
                                                            "completeMaintenance")};
                                     });
        QWidget *line = listRow(
            rowGlyph(0xe869, [status] { return statusColor(status()); }),
            [order] {
                return order->value(QStringLiteral("maintenance_no")).toString() + QStringLiteral(" • ")
                    + order->value(QStringLiteral("asset_name")).toString();
            },
            [this, order] {
                return isolated(order->value(QStringLiteral("scheduled_date")).toString().left(10)) + QStringLiteral(" • ")
                    + word(order->value(QStringLiteral("maintenance_type")).toString());
            },
            {decision});
        line->setObjectName(QStringLiteral("maintenanceRow"));
        return line;
    }, empty(QStringLiteral("هیچ تۆماری چاکسازی نییە")), 6);

    return scroll({actions,
                   section(QStringLiteral("تۆماری موڵک"), QStringLiteral("نرخ، کەمبوونەوەی کۆکراوە، بایی دفتەر و بەرپرسیار"), {register_}),
                   section(QStringLiteral("خولەکانی کەمبوونەوە"), QStringLiteral("هەژمارکراو و تۆمارکردنی نەگۆڕ"), {runs}),
                   section(QStringLiteral("چاکسازی و بەکارهێنان"),
                           QStringLiteral("چاکسازی خشتەکراو و تەواوکراو بە جزدانەوە بەستراوە"), {orders})});
}

// Makes the card of one asset. The frame is built once; status, texts and colours are all read
// through the held row or the current theme by callbacks, so a new read or a theme switch needs no
// new card.
QWidget *WorkforceAssetsControlCenterScreen::assetCard(const HeldRow &asset)
{
    const auto status = [asset] { return asset->value(QStringLiteral("status")).toString(); };
    auto *card = new QFrame;
    // The style sheet below selects by this name. QLabel is itself a QFrame, so a selector without
    // the name would draw the border round the labels in the card too. Change both together.
    card->setObjectName(QStringLiteral("assetCard"));
    live_part::add(card, [card, status] {
        // HexArgb writes the colour as #AARRGGBB and so keeps its alpha; the default form of
        // name() would drop it.
        live_part::setSheet(card, QStringLiteral("QFrame#assetCard { border: 1px solid %1; border-radius: 14px; }")
                                      .arg(tinted(statusColor(status()), 0.5).name(QColor::HexArgb)));
    });
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    head->addWidget(liveGlyph(0xe0af, [] { return ZeltoColors::accent; }, 24), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(boldLabelFor([asset] {
        return isolated(asset->value(QStringLiteral("asset_no")).toString()) + QStringLiteral(" • ")
            + asset->value(QStringLiteral("name")).toString();
    }));
    QLabel *where = liveLabel([asset] {
        // A location that is absent from the row reads as an empty string, the same as a blank
        // one, and both show as a dash.
        const QString location = asset->value(QStringLiteral("location")).toString();
        return asset->value(QStringLiteral("category_name")).toString() + QStringLiteral(" • ")
            + (location.isEmpty() ? QStringLiteral("—") : location);
    });
    where->setObjectName(QStringLiteral("rowSubtitle"));
    // The theme flag is read inside the callback; read outside, the colour would stay that of the
    // theme in which the card was made.
    live_part::add(where, [where] {
        live_part::setSheet(where, QStringLiteral("color: %1;").arg(isLightTheme ? QStringLiteral("#4A5568") : QStringLiteral("#B8C2D0")));
    });
    titles->addWidget(where);
    head->addLayout(titles, 1);
    head->addWidget(statusChip(status), 0, Qt::AlignTop);
    column->addLayout(head);
    column->addWidget(liveLabel([this, asset] {
        return tr_(QStringLiteral("نرخ [cost]")) + QStringLiteral(": ") + money(asset->value(QStringLiteral("acquisition_cost")))
            + QStringLiteral("  •  ") + tr_(QStringLiteral("بایی دفتەر")) + QStringLiteral(": ")
            + money(asset->value(QStringLiteral("book_value")));
    }));
    // A fully depreciated asset still counts as in service: it can be handed over, maintained and
    // disposed of like an active one. With any other status the card has no action buttons.
    const auto inService = [status] { return status() == QLatin1String("active") || status() == QLatin1String("fully_depreciated"); };
    // Going from "active" to "fully_depreciated" leaves the answer at "in service", so the buttons
    // stay as they are. They take their copy of the row at the press and therefore still hand on
    // current values.
    column->addWidget(stateBox([inService] { return inService() ? QStringLiteral("in service") : QString(); },
                               [this, asset, inService]() -> QList<QWidget *> {
                                   if (!inService())
                                       return {};
                                   return {buttonRow({button(QStringLiteral("ڕادەستکردن"), [this, asset] { assignAsset(Row(*asset)); },
                                                             false, "assignAsset"),
                                                      button(QStringLiteral("چاکسازی"),
                                                             [this, asset] { scheduleMaintenance(Row(*asset)); }, false,
                                                             "scheduleMaintenance"),
                                                      button(QStringLiteral("فرۆشتن/لابردن"),
                                                             [this, asset] { disposeAsset(Row(*asset)); }, false, "disposeAsset")})};
                               }));
    return card;
}

// Asks for a new category and creates it. The stored words are the option keys and the translated
// words only their labels, so the service gets the same method name in every language.
void WorkforceAssetsControlCenterScreen::addAssetCategory()
{
    const Options methods{{QStringLiteral("straight_line"), word(QStringLiteral("straight_line"))},
                          {QStringLiteral("declining_balance"), word(QStringLiteral("declining_balance"))}};
    form(
        tr_(QStringLiteral("پۆلی موڵک")),
        {{QStringLiteral("code"), tr_(QStringLiteral("کۆد")), {}, true},
         {QStringLiteral("name"), tr_(QStringLiteral("ناو")), {}, true},
         {QStringLiteral("life"), tr_(QStringLiteral("تەمەنی بەکارهێنان / مانگ")),
          QStringLiteral("60"), true, true},
         {QStringLiteral("method"), tr_(QStringLiteral("شێواز")), {}, false, false, false, methods},
         {QStringLiteral("rate"), tr_(QStringLiteral("ڕێژەی کەمبوونەوە %")), QStringLiteral("20"),
          false, true}}, [&](const QMap<QString, QString> &values) {
        // Conversion happens inside the action so that a format error counts as the action
        // failing: run() returns false, form() takes that as a refused save, and the dialog stays
        // open with what was typed. The action holds its own copy of the values.
        return run([this, v = values] {
            // The rate is parsed and passed for both methods, not just for the declining balance.
            // With the defaults left alone the service gets 60 months and a rate of 20.
            service().createAssetCategory(v.value(QStringLiteral("code")), v.value(QStringLiteral("method")),
                                          v.value(QStringLiteral("name")), typedMonths(v.value(QStringLiteral("life"))),
                                          parseNumber(v.value(QStringLiteral("rate"))));
        },
            tr_(QStringLiteral("پۆلی موڵک زیاد کرا")));
    });
}

// Collects the choices first, then creates the asset from the form. The choices are a snapshot of
// the lists at opening.
void WorkforceAssetsControlCenterScreen::addAsset()
{
    Options categories;
    // Only categories whose is_active is 1 are offered. Inactive ones stay in m_lists but can't be
    // picked for a new asset.
    for (const Row &category : m_lists.assetCategories) {
        if (id(category.value(QStringLiteral("is_active"))) == 1)
            categories.append({QString::number(id(category.value(QStringLiteral("id")))),
                               category.value(QStringLiteral("name")).toString()});
    }
    const Options wallets = walletOptions();
    // Paying from a wallet is offered only if there is a wallet to choose; with none, the options
    // are just "opening" and "payable".
    Options funding{{QStringLiteral("opening"), word(QStringLiteral("opening"))},
                    {QStringLiteral("payable"), word(QStringLiteral("payable"))}};
    if (!wallets.isEmpty())
        funding.append({QStringLiteral("wallet"), word(QStringLiteral("wallet"))});
    // The leading entry with an empty key lets the wallet stay unset, which chosenId passes on as
    // nullopt. The custodian list below has the same entry for an asset that nobody holds.
    Options walletChoice{{QString(), QStringLiteral("—")}};
    walletChoice.append(wallets);
    Options custodians{{QString(), QStringLiteral("—")}};
    custodians.append(employeeOptions());
    form(
        tr_(QStringLiteral("موڵکی جێگیری نوێ")),
        {{QStringLiteral("category"), tr_(QStringLiteral("پۆل")), {}, true, false, false, categories},
         {QStringLiteral("name"), tr_(QStringLiteral("ناو")), {}, true},
         {QStringLiteral("serial"), tr_(QStringLiteral("ژمارەی زنجیرە"))},
         {QStringLiteral("date"), tr_(QStringLiteral("بەرواری کڕین")), today(), true},
         {QStringLiteral("cost"), tr_(QStringLiteral("نرخی کڕین [acquisition cost]")), {}, true, true},
         {QStringLiteral("residual"), tr_(QStringLiteral("بەهای ماوە")), QStringLiteral("0"), true, true},
         {QStringLiteral("funding"), tr_(QStringLiteral("سەرچاوەی پارە")), {}, false, false, false, funding},
         {QStringLiteral("wallet"), tr_(QStringLiteral("جزدان ئەگەر درابێت")), {}, false,
          false, false, walletChoice},
         {QStringLiteral("location"), tr_(QStringLiteral("شوێن"))},
         {QStringLiteral("employee"), tr_(QStringLiteral("بەرپرسیار")), {}, false, false, false, custodians},
         {QStringLiteral("note"), tr_(QStringLiteral("تێبینی")), {}, false, false, true}},
         [&](const QMap<QString, QString> &values) {
        return run([this, v = values] {
            // An asset bought in the main currency carries rate 1.
            const double rate = format::baseRateForCurrency(m_state.currency, m_state.tomanPerUsd, m_state.usdRate);
            // Every argument is evaluated before the call, so a bad date or number throws before
            // createAsset starts. A rate of 0 or below is passed as 1, while 1450 stays 1450.
            // Cost, rate and residual are neighbouring numbers, and location, name, note and
            // serial neighbouring strings: the compiler would not notice two of them swapped. The
            // category is converted directly, without chosenId, because its field is required and
            // has no empty entry.
            service().createAsset(parseDate(v.value(QStringLiteral("date"))), actor(), v.value(QStringLiteral("category")).toLongLong(),
                                  m_state.currency, chosenId(v.value(QStringLiteral("employee"))),
                                  parseNumber(v.value(QStringLiteral("cost"))), rate > 0 ? rate : 1,
                                  parseNumber(v.value(QStringLiteral("residual"))), v.value(QStringLiteral("funding")),
                                  v.value(QStringLiteral("location")), v.value(QStringLiteral("name")), v.value(QStringLiteral("note")),
                                  v.value(QStringLiteral("serial")), chosenId(v.value(QStringLiteral("wallet"))));
        },
            tr_(QStringLiteral("موڵکی جێگیر زیاد کرا")), true);
    });
}

// Records who holds the asset and where it is. Choosing "—" sends no employee instead of an id.
void WorkforceAssetsControlCenterScreen::assignAsset(const Row &asset)
{
    Options employees{{QString(), QStringLiteral("—")}};
    employees.append(employeeOptions());
    form(
        tr_(QStringLiteral("ڕادەستکردنی موڵک")),
        {{QStringLiteral("employee"), tr_(QStringLiteral("کارمەند [employee]")), {}, false, false, false, employees},
         {QStringLiteral("location"), tr_(QStringLiteral("شوێن")), asset.value(QStringLiteral("location")).toString()},
         {QStringLiteral("date"), tr_(QStringLiteral("بەروار")), today(), true},
         {QStringLiteral("note"), tr_(QStringLiteral("تێبینی"))}}, [&](const QMap<QString, QString> &values) {
        // The id is taken out here so that the action captures a plain number and not a reference
        // to the row.
        const qint64 assetId = id(asset.value(QStringLiteral("id")));
        return run([this, assetId, v = values] {
            service().assignAsset(actor(), assetId, parseDate(v.value(QStringLiteral("date"))),
                                  chosenId(v.value(QStringLiteral("employee"))), v.value(QStringLiteral("location")),
                                  v.value(QStringLiteral("note")));
        },
            tr_(QStringLiteral("موڵک ڕادەست کرا")));
    });
}

// Plans a maintenance order for one asset. It involves no wallet, and the application state is not
// reloaded afterwards; cost and payment are asked for on completion.
void WorkforceAssetsControlCenterScreen::scheduleMaintenance(const Row &asset)
{
    Options types;
    for (const char *type : {"preventive", "corrective", "inspection", "upgrade"})
        types.append({QString::fromLatin1(type), word(QString::fromLatin1(type))});
    form(
        tr_(QStringLiteral("پلانی چاکسازی")),
        {{QStringLiteral("type"), tr_(QStringLiteral("جۆر")), {}, false, false, false, types},
         {QStringLiteral("date"), tr_(QStringLiteral("بەرواری خشتەکراو")), today(), true},
         {QStringLiteral("next"), tr_(QStringLiteral("بەرواری داهاتوو"))},
         {QStringLiteral("vendor"), tr_(QStringLiteral("دابینکەر [vendor]"))},
         {QStringLiteral("note"), tr_(QStringLiteral("تێبینی"))}}, [&](const QMap<QString, QString> &values) {
        const qint64 assetId = id(asset.value(QStringLiteral("id")));
        return run([this, assetId, v = values] {
            // The next date is optional. parseDate treats a blank text as a format error, so it is
            // called only when something was typed, and a blank goes on as nullopt.
            const QString next = v.value(QStringLiteral("next"));
            service().scheduleMaintenance(assetId, v.value(QStringLiteral("type")),
                                          next.isEmpty() ? std::nullopt : std::optional<QDateTime>(parseDate(next)),
                                          v.value(QStringLiteral("note")), parseDate(v.value(QStringLiteral("date"))),
                                          v.value(QStringLiteral("vendor")));
        },
            tr_(QStringLiteral("چاکسازی خشتە کرا")));
    });
}

// Closes a scheduled order with its date, cost and wallet. Left at its defaults, the form sends
// today's date, a cost of 0 and no wallet.
void WorkforceAssetsControlCenterScreen::completeMaintenance(const Row &order)
{
    Options wallets{{QString(), QStringLiteral("—")}};
    wallets.append(walletOptions());
    form(
        tr_(QStringLiteral("تەواوکردنی چاکسازی")),
        {{QStringLiteral("date"), tr_(QStringLiteral("بەرواری تەواوبوون")), today(), true},
         {QStringLiteral("cost"), tr_(QStringLiteral("تێچوو")), QStringLiteral("0"), true, true},
         {QStringLiteral("wallet"), tr_(QStringLiteral("جزدان")), {}, false, false, false, wallets},
         {QStringLiteral("note"), tr_(QStringLiteral("تێبینی"))}}, [&](const QMap<QString, QString> &values) {
        const qint64 orderId = id(order.value(QStringLiteral("id")));
        // The trailing true has the application state reloaded after the action, since the cost
        // may be tied to a wallet.
        return run([this, orderId, v = values] {
            service().completeMaintenance(actor(), parseDate(v.value(QStringLiteral("date"))), orderId,
                                          v.value(QStringLiteral("note")), chosenId(v.value(QStringLiteral("wallet"))),
                                          parseNumber(v.value(QStringLiteral("cost"))));
        },
            tr_(QStringLiteral("چاکسازی تەواو کرا")), true);
    });
}

// Calculates depreciation up to the chosen day and posts nothing; posting is a separate, confirmed
// step on the run's row. The form overload with an action text is used so that the button says
// "calculate" instead of the usual save.
void WorkforceAssetsControlCenterScreen::runDepreciation()
{
    form(
        tr_(QStringLiteral("هەژمارکردنی depreciation")),
        {{QStringLiteral("through"), tr_(QStringLiteral("تا بەرواری [through date]")), today(), true},
         {QStringLiteral("note"), tr_(QStringLiteral("تێبینی"))}},
        tr_(QStringLiteral("هەژمارکردن")), [&](const QMap<QString, QString> &values) {
        return run([this, v = values] {
            service().calculateDepreciation(actor(), v.value(QStringLiteral("note")), parseDate(v.value(QStringLiteral("through"))));
        },
            tr_(QStringLiteral("کەمبوونەوە هەژمار کرا")));
    });
}

// Posts a calculated run. The user is told beforehand that the run can't be changed afterwards and
// that the book values will be updated; declining returns before run() is reached.
void WorkforceAssetsControlCenterScreen::confirmPostDepreciation(const Row &runRow)
{
    if (!confirm(tr_(QStringLiteral("Post ـی depreciation")),
                 tr_(QStringLiteral("دوای تۆمارکردن، خولەکە ناگۆڕدرێت و بایی دفتەری موڵکەکان نوێ دەبێتەوە."))))
        return;
    const qint64 runId = id(runRow.value(QStringLiteral("id")));
    // The result is ignored because no form is waiting for it, unlike in the save callbacks. The
    // state reload is asked for here, whereas calculating and voiding do without it.
    run([this, runId] { service().postDepreciation(runId, actor()); },
        tr_(QStringLiteral("کەمبوونەوە تۆمار کرا")), true);
}

// Takes a calculated run out of the way for good, after a confirmation. The run is handed to the
// service by id and is not removed from m_lists here; the read that follows brings its new status
// to the row.
void WorkforceAssetsControlCenterScreen::voidDepreciation(const Row &runRow)
{
    if (!confirm(tr_(QStringLiteral("پووچەڵکردنەوەی خول")),
                 tr_(QStringLiteral("ئەم خولە هەرگیز تۆمار ناکرێت و ڕێگری لە خولی نوێ و لابردنی موڵک ناکات."))))
        return;
    const qint64 runId = id(runRow.value(QStringLiteral("id")));
    run([this, runId] { service().voidDepreciation(runId, actor()); },
        tr_(QStringLiteral("خولەکە پووچەڵ کرایەوە")));
}

// Disposes of an asset by sale, scrapping or write-off. One form serves all three, so proceeds
// start at 0 and the wallet and buyer may stay blank.
void WorkforceAssetsControlCenterScreen::disposeAsset(const Row &asset)
{
    Options types;
    for (const char *type : {"sale", "scrap", "write_off"})
        types.append({QString::fromLatin1(type), word(QString::fromLatin1(type))});
    Options wallets{{QString(), QStringLiteral("—")}};
    wallets.append(walletOptions());
    form(
        tr_(QStringLiteral("لابردنی موڵک")),
        {{QStringLiteral("type"), tr_(QStringLiteral("جۆر")), {}, false, false, false, types},
         {QStringLiteral("date"), tr_(QStringLiteral("بەروار")), today(), true},
         {QStringLiteral("proceeds"), tr_(QStringLiteral("داهات [proceeds]")), QStringLiteral("0"), true, true},
         {QStringLiteral("wallet"), tr_(QStringLiteral("جزدان")), {}, false, false, false, wallets},
         {QStringLiteral("buyer"), tr_(QStringLiteral("کڕیار [buyer]"))},
         {QStringLiteral("note"), tr_(QStringLiteral("هۆکار / تێبینی")), {}, false, false, true}},
         [&](const QMap<QString, QString> &values) {
        // The question appears while the form is still open. Answering no returns false, which
        // form() treats like a refused save, so the entries are kept for correction. It comes
        // before the values are converted: a mistyped amount is reported only after the user has
        // said yes.
        if (!confirm(tr_(QStringLiteral("پشتڕاستکردنەوەی لابردن")),
                     tr_(QStringLiteral("لابردنەکە تۆمار دەکرێت و موڵکەکە لە کار دەکەوێت."))))
            return false;
        const qint64 assetId = id(asset.value(QStringLiteral("id")));
        return run([this, assetId, v = values] {
            service().disposeAsset(actor(), assetId, v.value(QStringLiteral("buyer")), parseDate(v.value(QStringLiteral("date"))),
                                   v.value(QStringLiteral("type")), parseNumber(v.value(QStringLiteral("proceeds"))),
                                   v.value(QStringLiteral("note")), chosenId(v.value(QStringLiteral("wallet"))));
        },
            tr_(QStringLiteral("موڵک لابرا")), true);
    });
}

// Prints the register from the assets already in m_lists, with no filter on status, so it shows
// what the last read brought, disposed assets included if that read lists them.
void WorkforceAssetsControlCenterScreen::assetRegisterPdf()
{
    // Building and preview are both inside the action, so an exception from either one keeps the
    // success message from being shown.
    run([this] {
        const QByteArray bytes = WorkforceAssetPdfService::buildAssetRegister(m_lists.assets, m_state.language(), m_state.shopName);
        PdfService::previewBytes(this, bytes, QStringLiteral("ASSET-REGISTER"),
                                 tr_(QStringLiteral("تۆماری موڵک")),
                                 WorkforceAssetPdfService::registerFilePrefix);
    },
        tr_(QStringLiteral("PDF ی تۆماری موڵک ئامادە کرا")));
}
