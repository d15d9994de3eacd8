#pragma once

#include "services/images/safe_image_upload_service.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class AppState;
class PageRefresh;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class ZeltoBrandLogo;

// Home-shell page 20, the invoice identity studio: the business identity printed on every new
// invoice and estimate, edited as a working copy with a live preview and saved at once.
class InvoiceBrandingScreen : public QWidget
{
    Q_OBJECT

public:
    explicit InvoiceBrandingScreen(AppState &state, QWidget *parent = nullptr);

    // The image pickers; the safe image service unless replaced.
    std::function<SafeImageResult()> pickMainLogo = [] { return SafeImageUploadService::pickMainLogo(); };
    std::function<SafeImageBatchResult(int free, const std::function<void(int, int)> &progress)> pickPartnerLogos =
        [](int free, const std::function<void(int, int)> &progress) { return SafeImageUploadService::pickPartnerLogos(free, progress); };

    void _pickMainLogo();
    void _pickPartnerLogos();
    void _clearPartnerLogos();
    void removePartnerLogoAt(int index);
    void _save();

    QString logoData() const { return m_logoData; }
    const QStringList &partnerLogos() const { return m_partnerLogos; }
    QString socialLine() const;

protected:
    void changeEvent(QEvent *event) override;
    // A tap on the main logo picks one.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *banner();
    QWidget *editorPanel();
    QWidget *previewPanel();
    // A badge of the preview: the network's mark in a small grey circle and its name beside it.
    static QWidget *socialBadge(const QString &mark, const QString &label, QWidget *parent);
    QWidget *wallPanel();
    void arrange(bool wide);
    void refreshPreview();
    void refreshWall();
    void refreshControls();
    void snack(const QString &kurdish);
    void snackText(const QString &text);

    AppState &m_state;
    PageRefresh *m_redraw = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_sampleCaption = nullptr;
    QString m_logoData;
    QStringList m_partnerLogos;
    bool m_saving = false;
    bool m_pickingLogo = false;
    bool m_pickingPartners = false;
    int m_done = 0;
    int m_total = 0;
    std::optional<bool> m_wide;

    QLineEdit *m_business = nullptr;
    QLineEdit *m_tagline = nullptr;
    QPlainTextEdit *m_services = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_website = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QLineEdit *m_facebook = nullptr;
    QLineEdit *m_instagram = nullptr;
    QLineEdit *m_tiktok = nullptr;
    QLineEdit *m_whatsapp = nullptr;
    ZeltoBrandLogo *m_editorLogo = nullptr;
    QPushButton *m_logoButton = nullptr;
    ZeltoBrandLogo *m_previewLogo = nullptr;
    QLabel *m_previewName = nullptr;
    QLabel *m_previewTagline = nullptr;
    QLabel *m_previewServices = nullptr;
    QLabel *m_previewContact = nullptr;
    QLabel *m_previewAddress = nullptr;
    // The row of social badges of the preview, one per filled field.
    QWidget *m_previewSocial = nullptr;
    QPushButton *m_uploadPartners = nullptr;
    QPushButton *m_clearPartners = nullptr;
    QProgressBar *m_progress = nullptr;
    QVBoxLayout *m_wall = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_editor = nullptr;
    QWidget *m_preview = nullptr;
    QWidget *m_wallPanel = nullptr;
    QBoxLayout *m_columns = nullptr;
};
