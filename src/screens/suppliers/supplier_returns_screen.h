#pragma once

#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class PageRefresh;
class QLayout;
class QVBoxLayout;
enum class InvoiceLanguage;

// Goods sent back to suppliers: the return composer, four totals over every recorded return and
// the history, whose cards open the details, the receipt PDF and the void. Home-shell page 24.
class SupplierReturnsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SupplierReturnsScreen(AppState &state, QWidget *parent = nullptr);

    const QList<QVariantMap> &rows() const { return m_rows; }
    bool loading() const { return m_loading; }
    static bool voided(const QVariantMap &row);

    void _reload();
    void _create();
    void _details(const QVariantMap &row);
    void _pdf(const QVariantMap &row, bool share);
    void _void(const QVariantMap &row);

    // Asks the document language; overridable by tests.
    std::function<std::optional<InvoiceLanguage>()> askLanguage;

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    QWidget *historyCard(const QVariantMap &row);
    QString view(double base) const;
    QString recorded(const QVariantMap &row, const char *column) const;

    AppState &m_state;
    PageRefresh *m_redraw = nullptr;
    QList<QVariantMap> m_rows;
    bool m_loading = true;
    QLayout *m_metrics = nullptr;
    QVBoxLayout *m_history = nullptr;
};
