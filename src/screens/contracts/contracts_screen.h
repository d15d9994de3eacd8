#pragma once

#include "screens/contracts/contract_texts.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppState;
class LazyRows;
class QLineEdit;
class QVBoxLayout;

// Home-shell page 12: the saved contracts with their summary, search, filter, the document
// language, the drafting sheet and the contract PDF.
class PageRefresh;

class ContractsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ContractsScreen(AppState &state, std::function<void()> goHome, QWidget *parent = nullptr);
    // Runs the goHome callback the shell gave.
    void goHomeRequested() { _goHome(); }

    void _goHome();
    void _createContract();
    void _contractPdf(const ContractRecord &contract, bool share);

    contract_texts::Language documentLanguage() const { return m_documentLanguage; }
    void setDocumentLanguage(contract_texts::Language language) { m_documentLanguage = language; }
    void setFilter(contract_texts::Filter filter);
    QList<ContractRecord> visibleContracts() const;

private:
    QString t(const QString &ku, const QString &ar, const QString &en, const QString &fa = {}) const;
    void rebuild();
    QWidget *contractTile(const ContractRecord &contract, QWidget *parent);

    AppState &m_state;
    std::function<void()> m_goHome;
    contract_texts::Language m_documentLanguage;
    contract_texts::Filter m_filter = contract_texts::Filter::all;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_topHolder = nullptr;
    QVBoxLayout *m_listHolder = nullptr;
    QPointer<QWidget> m_top;
    QPointer<QWidget> m_list;
    PageRefresh *m_redraw = nullptr;
    // The contract tiles, made as they near the screen.
    QPointer<LazyRows> m_rows;
    bool m_listChanged = false;
};
