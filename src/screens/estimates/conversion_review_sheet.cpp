/*
 * Lays out the final check of an estimate and reports the decision through the dialog result. The
 * problems are worked out once, before the body of the constructor runs, and the icon, the
 * colours, the message box and the confirm button all follow from that one list. Nothing is
 * written here: accepting only closes the sheet, and the caller carries out the conversion.
 */
#include "screens/estimates/conversion_review_sheet.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/customers/sheet_kit.h"
#include "screens/estimates/quote_rules.h"
#include "screens/suppliers/purchasing_kit.h"
#include "widgets/bottom_sheet.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sheet_kit;

namespace {
constexpr char16_t kShieldCheck = 0xe8e8; // verified_user
constexpr char16_t kWarning = 0xe002;
} // namespace

// The lines and the product list are compared at construction only. A stock change while the sheet
// is open does not alter m_problems, so a new check needs a new sheet.
ConversionReviewSheet::ConversionReviewSheet(AppState &state, const EstimateRecord &estimate, const QList<SaleItem> &lines,
                                             QWidget *anchor)
    : BottomSheet(anchor, 640), m_problems(quote_rules::conversionProblems(lines, state.products))
{
    setObjectName(QStringLiteral("conversionReviewSheet"));
    bottom_sheet::dress(this);
    setLayoutDirection(ZeltoI18n::isRtl(state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->addWidget(handleBar(this), 0, Qt::AlignHCenter);
    // The header: a square telling at a glance whether the estimate can become an invoice.
    const bool ready = m_problems.isEmpty();
    auto *header = new QHBoxLayout;
    QLabel *status = icons::label(ready ? kShieldCheck : kWarning, ready ? kGreen : kRed, 24, this);
    status->setObjectName(QStringLiteral("conversionStatusIcon"));
    status->setFixedSize(44, 44);
    status->setAlignment(Qt::AlignCenter);
    purchasing_kit::tintTile(status, ready ? kGreen : kRed, 14);
    header->addWidget(status, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(ZELTO_I18N("پێداچوونەوەی کۆتایی پێش Invoice"), this, 13, true));
    auto *subtitle = access_kit::label(tr_(QStringLiteral("کۆنترۆڵی گۆڕین • پشکنینی کۆگا")), this, 8, false, kGrey);
    subtitle->setObjectName(QStringLiteral("conversionSubtitle"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);
    QFrame *box = card(this, "conversionProblems", m_problems.isEmpty() ? kGreen : kRed, false, 12);
    auto *boxColumn = new QVBoxLayout(box);
    // An empty list gives one reassuring sentence; otherwise a red heading is followed by one
    // label for each problem.
    if (m_problems.isEmpty()) {
        boxColumn->addWidget(text(ZELTO_I18N("کۆگای هەموو کاڵاکان بەسە. دوای قبوڵکردن، Invoice دروست دەبێت و stock بە یەک Transaction کەم دەکرێتەوە."),
                                  box, 9));
    } else {
        boxColumn->addWidget(text(ZELTO_I18N("ناتوانرێت بگۆڕدرێت بۆ Invoice؛ ئەم کێشانە هەن:"), box, 9, true, kRed));
        for (const QString &problem : m_problems) {
            auto *line = access_kit::label(QStringLiteral("• ") + problem, box, 9);
            // The labels share one object name, so they can be looked up together as a group.
            line->setObjectName(QStringLiteral("conversionProblem"));
            boxColumn->addWidget(line);
        }
    }
    column->addWidget(box);
    // A stored rate of zero or less is replaced by 1, so the formatter is not handed an unusable
    // rate: 0 becomes 1, while 1450 stays 1450.
    const double rate = estimate.exchangeRate > 0 ? estimate.exchangeRate : 1;
    // Adds one line of label and value to the column. The label takes the spare width, which
    // pushes the value to the far edge.
    const auto row = [&](const QString &label, const QString &value) {
        auto *line = new QHBoxLayout;
        line->addWidget(text(label, this, 9, false, kGrey), 1);
        line->addWidget(access_kit::label(value, this, 9, true, {}, false));
        column->addLayout(line);
    };
    row(ZELTO_I18N("ژمارەی Estimate"), estimate.estimateNo);
    row(ZELTO_I18N("کڕیار"), ZeltoStoredWords::text(estimate.customerName));
    // This counts lines, not pieces: two lines of 5 pieces each show 2.
    row(ZELTO_I18N("ژمارەی ڕیزەکان"), QString::number(lines.size()));
    // The total appears twice: first in the estimate's currency with the rate stored on it, then
    // through dualMoney() with the current rate. The second part can therefore change between
    // openings while the first stays the same.
    row(ZELTO_I18N("بەهای کۆتایی"), format::transactionMoney(estimate.total, estimate.currency, rate) + QStringLiteral(" • ")
                                        + format::dualMoney(estimate.total, state.usdRate));
    auto *buttons = new QHBoxLayout;
    auto *back = new TextButton(ZELTO_I18N("گەڕانەوە"), this);
    back->setObjectName(QStringLiteral("conversionBack"));
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto *confirm = iconButton(ZELTO_I18N("قبوڵ → Invoice"), 0xe86c, this, true);
    confirm->setObjectName(QStringLiteral("conversionConfirm"));
    // With problems present the sheet can still be closed, but not through this button.
    confirm->setEnabled(m_problems.isEmpty());
    // Push buttons in a QDialog are auto-default and may react to Enter. Switching that off keeps
    // a stray Enter from accepting the conversion.
    confirm->setAutoDefault(false);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(back, 1);
    buttons->addWidget(confirm, 2);
    column->addLayout(buttons);
    alignToReadingSide(this);
}

void ConversionReviewSheet::showEvent(QShowEvent *event)
{
    // The base class handles the event first, so the move to the bottom has the last word on the
    // position.
    BottomSheet::showEvent(event);
    bottom_sheet::moveToBottom(this);
}
