#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class AppState;
class PageRefresh;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QProgressBar;
class QScrollArea;
class QStackedLayout;

// Home-shell page 39: the business location kept in the settings store, for every user to read
// and copy or open in a web map, and for the manager to edit and save in one settings batch.
class LocationCenterScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LocationCenterScreen(AppState &state, QWidget *parent = nullptr);

    // A coordinate typed with a point or a comma; none when the text is not a number.
    static std::optional<double> coordinate(const QString &text);
    // Both coordinates with six decimals ("36.190000,44.010000"), else the trimmed address.
    static QString mapText(const QString &latitude, const QString &longitude, const QString &address);
    static std::optional<QUrl> googleMapsUri(const QString &latitude, const QString &longitude, const QString &address);
    static std::optional<QUrl> googleDirectionsUri(const QString &latitude, const QString &longitude,
                                                   const QString &address);
    // The radius text read as metres (commas as points); a text that is no number counts as 0.
    static double radiusMetres(const QString &text);
    // The refusal of a save as an English message key, or empty when the input may be saved.
    static QString validationError(const QString &name, const QString &address, const QString &latitude,
                                   const QString &longitude, const QString &radius);
    static int tileColumns(int width) { return width >= 780 ? 4 : 2; }

    void _load();
    void _save();
    bool canManage() const;
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString updatedAt() const { return m_updatedAt; }
    QString updatedBy() const { return m_updatedBy; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The English message key in the page's language.
    QString say(const QString &english) const;
    void build();
    // Made once; a language or theme switch shows it anew in place (what was typed stays).
    void redraw();
    void refresh();
    void layoutTiles();
    void copy(const QString &text, const QString &label);
    void openUri(const std::optional<QUrl> &uri, const QString &failure);
    void message(const QString &text, bool error = false);
    QString address() const;

    AppState &m_state;
    bool m_loading = true;
    bool m_saving = false;
    QString m_updatedAt;
    QString m_updatedBy;

    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QLineEdit *m_latitude = nullptr;
    QLineEdit *m_longitude = nullptr;
    QLineEdit *m_radius = nullptr;
    QLineEdit *m_hours = nullptr;
    QLineEdit *m_delivery = nullptr;
    QPlainTextEdit *m_parking = nullptr;
    QPlainTextEdit *m_emergency = nullptr;

    QScrollArea *m_scroll = nullptr;
    PageRefresh *m_redraw = nullptr;
    QStackedLayout *m_views = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_role = nullptr;
    QGridLayout *m_tileGrid = nullptr;
    QList<QWidget *> m_tiles;
    QList<QLabel *> m_tileValues;
    QLabel *m_verifiedAddress = nullptr;
    QLabel *m_lastUpdated = nullptr;
    QPushButton *m_copyAddress = nullptr;
    QPushButton *m_copyCoordinates = nullptr;
    QPushButton *m_maps = nullptr;
    QPushButton *m_directions = nullptr;
    QList<QLabel *> m_detailValues;
    QWidget *m_editor = nullptr;
    QPushButton *m_saveButton = nullptr;
    QProgressBar *m_saveProgress = nullptr;
};
