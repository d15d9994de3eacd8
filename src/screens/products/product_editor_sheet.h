#pragma once

#include "screens/access/access_kit.h"
#include "screens/products/product_editor_form.h"

#include <QPointer>

#include <optional>

class AppState;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class SafeDataUriImage;
class Text;

// Adds a product to the catalogue or changes one; closes with the saved product, with the removed
// product, or with nothing when dismissed.
class ProductEditorSheet : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    ProductEditorSheet(AppState &state, const std::optional<Product> &product, const QStringList &existingGroups,
                       QWidget *parent = nullptr);

    // The product the sheet closed with.
    const std::optional<Product> &savedProduct() const { return m_result; }
    const product_editor::Form &form() const { return m_form; }
    bool saving() const { return m_saving; }
    bool pickingImage() const { return m_pickingImage; }

    void save();
    void remove();
    void pickImage();
    void _changePriceCurrency(const QString &currency, bool saleSide);
    static QString _newBarcode() { return product_editor::newBarcode(); }

private:
    void build();
    QWidget *section(QVBoxLayout *column, char16_t icon, const QString &title, const QString &subtitle, QVBoxLayout **body);
    // A labelled line edit; with a target the typed text is kept there as typed.
    QLineEdit *field(QVBoxLayout *layout, const char *name, const QString &label, const QString &hint, QString *target);
    void refreshGroups();
    void refreshPriceSide(bool saleSide);
    void refreshProfit();
    void refreshUnits();
    void refreshPhoto();
    void refreshSaveButton();
    QString chooseImageSource();

    AppState &m_state;
    std::optional<Product> m_product;
    QStringList m_existingGroups;
    product_editor::Form m_form;
    std::optional<Product> m_result;
    bool m_saving = false;
    bool m_pickingImage = false;

    QLabel *m_barcode = nullptr;
    QGridLayout *m_groupGrid = nullptr;
    QLabel *m_groupCount = nullptr;
    QLineEdit *m_newGroup = nullptr;
    QPointer<QWidget> m_saleChooser;
    QPointer<QWidget> m_costChooser;
    QVBoxLayout *m_saleChooserBox = nullptr;
    QVBoxLayout *m_costChooserBox = nullptr;
    QLineEdit *m_sale = nullptr;
    QLineEdit *m_cost = nullptr;
    QLabel *m_saleLabel = nullptr;
    QLabel *m_costLabel = nullptr;
    QLabel *m_profit = nullptr;
    QComboBox *m_unit = nullptr;
    QWidget *m_customUnitBox = nullptr;
    // The stored unit the custom unit field was last filled from.
    QString m_unitFilledFrom;
    QLabel *m_baseUnitLine = nullptr;
    QLabel *m_packageLine = nullptr;
    QLabel *m_stockLabel = nullptr;
    QWidget *m_warrantyBox = nullptr;
    QPushButton *m_photoTile = nullptr;
    QVBoxLayout *m_photoBox = nullptr;
    QPushButton *m_saveButton = nullptr;
};
