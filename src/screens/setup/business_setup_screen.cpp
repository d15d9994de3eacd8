/*
 * Collects the owner, login and identity data of a new business, checks it, creates the business
 * and then hands over to the login page. What is typed lives in members of the screen, which
 * submit() and the progress display read, so the page can be built again without asking its
 * widgets. A fresh build happens when layoutKey() changes or a logo, theme or language does;
 * smaller changes go through refreshLive(), which updates the existing widgets. _saving and
 * _pickingImage keep creation, restoring and image picking from overlapping. After creation,
 * _finishSetup() stores the opening cash, reports the outcome and replaces the page.
 */
#include "screens/setup/business_setup_screen.h"

#include "widgets/common.h"
#include "state/app_state.h"
#include "state/credential_checks.h"
#include "services/database/database_service.h"
#include "widgets/page_stack.h"
#include "core/format/bidi.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/backup/backup_center_screen.h"
#include "screens/backup/system_catalog_screen.h"
#include "screens/login/login_screen.h"
#include "screens/setup/business_setup_background.h"
#include "widgets/icon.h"
#include "widgets/theme_apply.h"
#include "widgets/text.h"
#include "services/images/safe_image_upload_service.h"

#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace access_kit;

namespace {

constexpr char16_t kPendingTasksGlyph = 0xf1bb; // pending actions

// The anchored pattern has to cover the whole text, so "1234" passes while "123", "12345" and "12
// 4" fail. The class [0-9] takes ASCII digits only: four Arabic-Indic digits are refused. Spaces
// are not removed here, so callers pass trimmed text.
bool isFourDigits(const QString &pin)
{
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    return expression.match(pin).hasMatch();
}

// Pairs an English text with its Turkish form; _turkishText() looks them up by exact comparison.
// An English text changed at its place of use must be changed here too, or the lookup misses. Case
// counts as well, which is why "INVENTORY" and "Inventory" are separate entries.
const QList<std::pair<const char *, const char *>> &turkishTable()
{
    // Being a static local, the list is built on the first call and kept until the program ends,
    // so the returned reference stays valid for callers.
    static const QList<std::pair<const char *, const char *>> table = {
        {"The image could not be prepared.", "Görsel hazırlanamadı."},
        {"Image upload failed safely.", "Görsel yükleme işlemi güvenli biçimde başarısız oldu."},
        {"The 24-logo limit is full.", "24 logo sınırına ulaşıldı."},
        {"Upload did not complete; try again.", "Yükleme tamamlanamadı; lütfen yeniden deneyin."},
        {"Enter the business owner name.", "İşletme sahibinin adını girin."},
        {"Enter a valid email address.", "Geçerli bir e-posta adresi girin."},
        {"Password must be at least 8 characters.", "Parola en az 8 karakter olmalıdır."},
        {"Passwords do not match.", "Parolalar eşleşmiyor."},
        {"PIN must contain exactly 4 digits.", "PIN tam olarak 4 rakam olmalıdır."},
        {"PIN values do not match.", "PIN değerleri eşleşmiyor."},
        {"Please select a business logo.", "Lütfen işletme logosunu seçin."},
        {"Enter the business/project name.", "İşletme veya proje adını girin."},
        {"Enter the business phone number.", "İşletme telefon numarasını girin."},
        {"Enter the business address.", "İşletme adresini girin."},
        {"Your owner account and secure PIN are ready.", "Sahip hesabınız ve güvenli PIN kodunuz hazır."},
        {"SECURE", "GÜVENLİ"},
        {"Business identity", "İşletme kimliği"},
        {"This information becomes the identity shown throughout the app and documents.",
         "Bu bilgiler uygulama ve belgelerde gösterilen işletme kimliğinizi oluşturur."},
        {"Tap to choose business logo", "İşletme logosunu seçmek için dokunun"},
        {"Business / project name *", "İşletme / proje adı *"},
        {"Business phone *", "İşletme telefonu *"},
        {"Business address *", "İşletme adresi *"},
        {"Short business tagline", "Kısa işletme sloganı"},
        {"Services / about", "Hizmetler / hakkında"},
        {"Business email for invoices", "Faturalar için işletme e-postası"},
        {"Business website", "İşletme web sitesi"},
        {"Social / WhatsApp / Facebook / Instagram / TikTok", "Sosyal medya / WhatsApp / Facebook / Instagram / TikTok"},
        {"Partner brand logos", "İş ortağı marka logoları"},
        {"Add logos", "Logo ekle"},
        {"Business owner account", "İşletme sahibi hesabı"},
        {"Email/password protect account recovery; daily access uses the PIN.",
         "E-posta ve parola hesap kurtarmayı korur; günlük erişimde PIN kullanılır."},
        {"Owner full name *", "Sahibin tam adı *"},
        {"Email address *", "E-posta adresi *"},
        {"Account password *", "Hesap parolası *"},
        {"Confirm password *", "Parolayı doğrula *"},
        {"Secure PIN (4 digits) *", "Güvenli PIN (4 rakam) *"},
        {"Confirm PIN *", "PIN kodunu doğrula *"},
        {"Password and PIN are never stored as plain text; only protected salted hashes are stored.",
         "Parola ve PIN hiçbir zaman düz metin olarak saklanmaz; yalnızca güvenli salt uygulanmış özet değerleri saklanır."},
        {"All required setup data is ready", "Gerekli tüm kurulum verileri hazır"},
        {"Setup still needs attention", "Kurulum henüz tamamlanmadı"},
        {"You can launch the workspace now.", "Çalışma alanını şimdi başlatabilirsiniz."},
        {"Creating business...", "İşletme oluşturuluyor..."},
        {"Save business & launch workspace", "İşletmeyi kaydet ve çalışma alanını başlat"},
        {"I have a backup • Restore from Phone / Drive", "Yedeğim var • Telefon / Drive üzerinden geri yükle"},
        {"Create your professional workspace", "Profesyonel çalışma alanınızı oluşturun"},
        {"One-time onboarding. After setup, you will use the secure Login portal directly.",
         "Bu kurulum yalnızca bir kez yapılır. Kurulumdan sonra güvenli giriş ekranını kullanırsınız."},
        {"Launch readiness", "Başlatma hazırlığı"},
        {"CONNECTED", "BAĞLI"},
        {"See the complete system before you start", "Başlamadan önce tüm sistemi görün"},
        {"Open the complete system catalog", "Tam sistem kataloğunu aç"},
        {"Six connected business capabilities — one workspace.", "Altı bağlantılı işletme yeteneği — tek çalışma alanı."},
        {"Choose your language", "Dilinizi seçin"},
        {"Select the system language before you begin.", "Başlamadan önce sistem dilini seçin."},
        {"ZELTO ZUZOZUVA PROFESSIONAL", "ZELTO ZUZOZUVA PROFESYONEL"},
        {"BUSINESS INITIALIZATION CONSOLE", "İŞLETME BAŞLATMA KONSOLU"},
        {"DARK MODE", "KOYU TEMA"},
        {"SECURE CORE", "GÜVENLİ ÇEKİRDEK"},
        {"OFFLINE READY", "ÇEVRİMDIŞI HAZIR"},
        {"NEXT-GENERATION BUSINESS PLATFORM", "YENİ NESİL İŞLETME PLATFORMU"},
        {"ENTERPRISE SECURE", "KURUMSAL GÜVENLİK"},
        {"OFFLINE-FIRST", "ÇEVRİMDIŞI ÖNCELİKLİ"},
        {"System appearance", "Sistem görünümü"},
        // Readiness console and hero signals.
        {"WORKSPACE READINESS", "ÇALIŞMA ALANI HAZIRLIĞI"},
        {"Live setup status", "Canlı kurulum durumu"},
        {"COMPLETE", "TAMAMLANAN"},
        {"REMAINING", "KALAN"},
        {"LANGUAGES", "DİL"},
        {"OFFLINE", "ÇEVRİMDIŞI"},
        {"Run your entire business from one command center.", "Tüm işletmenizi tek bir komuta merkezinden yönetin."},
        {"Identity, accounting, sales, inventory and security in one connected workflow.",
         "Kimlik, muhasebe, satış, stok ve güvenlik tek bir bağlantılı iş akışında."},
        {"INVENTORY", "STOK"},
        {"WALLETS", "CÜZDANLAR"},
        {"REPORTS", "RAPORLAR"},
        // Enterprise control rail.
        {"ACCOUNTING", "MUHASEBE"},
        {"SALES & POS", "SATIŞ VE POS"},
        {"SECURITY", "GÜVENLİK"},
        {"BACKUP", "YEDEKLEME"},
        {"ZELTO PROFESSIONAL CATALOG", "ZELTO PROFESYONEL KATALOG"},
        {"Invoices, payments, returns and customer balances in one workflow.",
         "Faturalar, ödemeler, iadeler ve müşteri bakiyeleri tek iş akışında."},
        {"Identity", "Kimlik"},
        {"Account", "Hesap"},
        {"Security", "Güvenlik"},
        // Hero, command bar, gateway and trust strip.
        {"Secure owner account", "Güvenli sahip hesabı"},
        {"Password + PIN protection", "Parola + PIN koruması"},
        {"Unified business data", "Birleşik işletme verileri"},
        {"SQLite • Offline-first", "SQLite • Çevrimdışı öncelikli"},
        {"Multi-language", "Çok dilli"},
        {"KU • AR • FA • EN • TR", "KU • AR • FA • EN • TR"},
        {"PDF & backup", "PDF ve yedekleme"},
        {"Invoices • Reports • Restore", "Faturalar • Raporlar • Geri Yükleme"},
        // Product story panels.
        {"01 • Owner identity", "01 • Sahip kimliği"},
        {"Name, email and recovery password.", "Ad, e-posta ve kurtarma parolası."},
        {"02 • Business identity", "02 • İşletme kimliği"},
        {"Logo, name, phone and address.", "Logo, ad, telefon ve adres."},
        {"03 • Secure PIN", "03 • Güvenli PIN"},
        {"For fast daily sign-in.", "Hızlı günlük giriş için."},
        {"04 • Launch workspace", "04 • Çalışma alanını başlat"},
        {"Your workspace is prepared around your business identity.", "Çalışma alanınız işletme kimliğinize göre hazırlanır."},
        {"Your ZELTO ID onboarding journey", "ZELTO ID kurulum süreciniz"},
        {"Sales & POS", "Satış ve POS"},
        {"Invoices, payments, returns and customer balances.", "Faturalar, ödemeler, iadeler ve müşteri bakiyeleri."},
        {"Purchases & suppliers", "Satın alma ve tedarikçiler"},
        {"Purchases, supplier balances and supplier returns.", "Satın almalar, tedarikçi bakiyeleri ve tedarikçi iadeleri."},
        {"Inventory & products", "Stok ve ürünler"},
        {"Groups, serials, warranty, pricing and stock control.", "Gruplar, seri numaraları, garanti, fiyatlandırma ve stok kontrolü."},
        {"Wallets & currency", "Cüzdanlar ve para birimi"},
        {"Cash, FIB, FastPay, Qi Card and currency isolation.", "Nakit, FIB, FastPay, Qi Card ve para birimi ayrıştırması."},
        {"Documents & PDF", "Belgeler ve PDF"},
        {"Invoices, estimates, contracts, statements and print.", "Faturalar, teklifler, sözleşmeler, hesap ekstreleri ve yazdırma."},
        {"Reports & accounting", "Raporlar ve muhasebe"},
        {"Profit, cash flow, debts, assets and management reports.", "Kâr, nakit akışı, borçlar, varlıklar ve yönetim raporları."},
        {"Backup & restore", "Yedekleme ve geri yükleme"},
        {"Protected backup and business-data recovery.", "Korumalı yedekleme ve işletme verisi kurtarma."},
        {"What your ZELTO workspace includes", "ZELTO çalışma alanınızın içeriği"},
        {"Before you create the account, these are the core capabilities of the system.",
         "Hesabı oluşturmadan önce sistemin temel yeteneklerini inceleyin."},
        {"TRANSACT", "İŞLEM"},
        {"Sales, purchases, payments and returns through one operating flow.", "Satış, satın alma, ödeme ve iadeler tek operasyon akışında."},
        {"CONTROL", "KONTROL"},
        {"Inventory, customers, suppliers, wallets and currencies stay connected.",
         "Stok, müşteriler, tedarikçiler, cüzdanlar ve para birimleri bağlantılı kalır."},
        {"UNDERSTAND", "ANALİZ"},
        {"Reports, profit, cash flow, debt and management visibility.", "Raporlar, kâr, nakit akışı, borçlar ve yönetim görünürlüğü."},
        {"PROTECT", "KORUMA"},
        {"PIN, backup, restore and protected business identity.", "PIN, yedekleme, geri yükleme ve korunan işletme kimliği."},
        {"From transaction entry to management decision.", "İşlem girişinden yönetim kararına kadar."},
        {"ZELTO Zuzozuva is designed as one connected operating system: transactions, inventory, money and reporting move together.",
         "ZELTO Zuzozuva bağlantılı tek bir işletim sistemi olarak tasarlanmıştır: işlemler, stok, finans ve raporlama birlikte ilerler."},
        {"Invoices, payments and customers in one workflow.", "Faturalar, ödemeler ve müşteriler tek iş akışında."},
        {"Inventory & purchases", "Stok ve satın alma"},
        {"Products, purchasing, suppliers and stock control together.", "Ürünler, satın alma, tedarikçiler ve stok kontrolü birlikte yönetilir."},
        {"Money & accounting", "Finans ve muhasebe"},
        {"Cash, wallets, debt, payments and reporting.", "Kasa, cüzdanlar, borçlar, ödemeler ve raporlama."},
        {"Documents & protection", "Belgeler ve güvenlik"},
        {"PDF, backup, restore and business identity.", "PDF, yedekleme, geri yükleme ve işletme kimliği."},
        {"ZELTO Zuzozuva is more than accounting; it is a unified business operating workspace.",
         "ZELTO Zuzozuva yalnızca bir muhasebe programı değil; birleşik bir işletme yönetim çalışma alanıdır."},
        {"ZELTO BUSINESS OS", "ZELTO İŞLETME SİSTEMİ"},
        {"Your complete business operation in one professional system.", "Tüm işletme operasyonunuz tek bir profesyonel sistemde."},
        {"ZELTO Zuzozuva connects sales, purchases, inventory, customers, suppliers, wallets, payments, invoices, warranty, estimates, "
         "contracts, expenses, reporting, PDF and backup in one unified data model. Every transaction updates the connected areas through "
         "one consistent workflow.",
         "ZELTO Zuzozuva; satış, satın alma, stok, müşteri, tedarikçi, cüzdan, ödeme, fatura, garanti, teklif, sözleşme, gider, raporlama, "
         "PDF ve yedeklemeyi tek bir veri modelinde birleştirir. Her işlem ilgili bölümleri tutarlı bir iş akışıyla günceller."},
        {"Inventory", "Stok"},
        {"Wallets", "Cüzdanlar"},
        {"Reports", "Raporlar"},
        {"Business command center", "İşletme komuta merkezi"},
        {"Stock & purchase", "Stok ve satın alma"},
        {"Money & accounts", "Finans ve hesaplar"},
        {"Reports & PDF", "Raporlar ve PDF"},
        // Catalogue showcase.
        {"Inventory & purchasing", "Stok ve satın alma"},
        {"Products, groups, barcodes, serials, warranty, purchasing and stock control.",
         "Ürünler, gruplar, barkodlar, seri numaraları, garanti, satın alma ve stok kontrolü."},
        {"Wallets, currencies, debt, payments, transfers and cash flow with clear traceability.",
         "Cüzdanlar, para birimleri, borçlar, ödemeler, transferler ve nakit akışı açık izlenebilirlikle yönetilir."},
        {"Customers & suppliers", "Müşteriler ve tedarikçiler"},
        {"Balances, statements, credit and relationship history.", "Bakiyeler, hesap ekstreleri, kredi ve ilişki geçmişi."},
        {"Documents & reports", "Belgeler ve raporlar"},
        {"Invoices, estimates, statements, PDF and management reporting.", "Faturalar, teklifler, hesap ekstreleri, PDF ve yönetim raporlaması."},
        {"Security & continuity", "Güvenlik ve süreklilik"},
        {"PIN protection, backup, restore and protected business identity.", "PIN koruması, yedekleme, geri yükleme ve korunan işletme kimliği."},
        {"How you get started", "Nasıl başlarsınız?"},
        {"This catalog gives you an immediate view of how ZELTO connects sales, inventory, finance, customers, suppliers, documents, "
         "reporting and protection as one operating system.",
         "Bu katalog, ZELTO’in satış, stok, finans, müşteriler, tedarikçiler, belgeler, raporlama ve güvenliği tek bir işletim sistemi "
         "içinde nasıl bağladığını doğrudan gösterir."},
    };
    return table;
}

} // namespace

// The order matters: the form members are filled and the backdrop and scroll area exist before the
// first rebuild(), and the theme is settled before it too, so that the first build already has its
// final colours. The handler for state changes is connected only after that build.
BusinessSetupScreen::BusinessSetupScreen(AppState &appState, QWidget *parent, PageBuild build)
    : QWidget(parent), state(appState), m_language(appState.language()), m_build(build)
    , m_sections(new SectionsInTurns(this))
{
    setObjectName(QStringLiteral("businessSetupScreen"));
    // A shop name equal to the built-in one counts as not chosen yet. The field then starts blank,
    // and the check for at least two characters fails until the user types a name.
    _businessName = state.shopName == QLatin1String("ZELTO Zuzozuva") ? QString() : state.shopName;
    _publicEmail = state.businessPublicEmail;
    _website = state.businessWebsite;
    _tagline = state.businessTagline;
    _services = state.businessServices;
    _socialLine = state.businessSocialLine;
    _partnerLogos = state.partnerLogos;

    // The page's own colour, under the backdrop that fills it.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(0x05, 0x07, 0x0B));
    setPalette(ground);
    // Created before the scroll area, the backdrop lies beneath it, because Qt stacks later
    // siblings on top. It belongs to no layout, so resizeEvent() has to give it its size.
    m_background = new SignupBackground(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("setupScroll"));
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea#setupScroll { background: transparent; }"));
    // The viewport would otherwise paint its own background and hide the backdrop behind the
    // scroll area.
    m_scroll->viewport()->setAutoFillBackground(false);
    useDarkScrollBars(m_scroll);
    // A click on a presentation panel leaves the keyboard focus in the field that holds it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A permanent bar keeps the usable width independent of the page's height. If it came and went
    // with the content, a rebuild could change the width and with it the layout that was just
    // chosen.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(m_scroll);
    // Made inside the page stack that shows it, the page is built at the stack's size, not once at
    // a default size and again when it shows.
    if (QWidget *holder = parentWidget())
        resize(holder->size());
    // The page opens in the dark theme, which the state stores after the first frame (a write waits
    // for the file's check): the program shows it from the first build on, so that the stored
    // switch finds the page built for it instead of building it again.
    if (state.themeMode != QLatin1String("dark")) {
        // While this flag is set, layoutKey() reports "dark" even though the state still holds
        // another mode. Storing the dark mode later therefore leaves the key as it was, and the
        // page is not built a second time.
        m_opensDark = true;
        if (isLightTheme)
            applyInterfaceLanguage(state.appLanguage, QStringLiteral("dark"));
    }
    rebuild();
    // A change of language or theme made elsewhere draws the page again, in the theme the program
    // shows: a new theme mode is put on the program first (the root window puts it there a moment
    // later and then finds nothing to change), or the page would mix the two themes.
    connect(&state, &AppState::changed, this, [this] {
        // Once the state itself says "dark" the flag has done its work. Dropping it does not alter
        // the key, but from here on a switch to another mode shows up in layoutKey() and leads to
        // a rebuild.
        if (m_opensDark && state.themeMode == QLatin1String("dark"))
            m_opensDark = false;
        // The state signals many kinds of change. Those that leave the key alone end here, so the
        // form and its keyboard focus are not disturbed.
        if (layoutKey() == m_builtKey)
            return;
        // Both sides answer "is it light?", one for the program and one for the state. With the
        // program dark and the state on "light" this reads false != true, so the theme is applied
        // before the page is drawn.
        if (isLightTheme != (state.themeMode != QLatin1String("dark")))
            applyInterfaceLanguage(state.appLanguage, state.themeMode);
        // Comes after the theme has been applied, because the build takes its colours from the
        // program's current theme.
        rebuild();
    });
    // The setup always opens in the dark theme, stored right after its first frame. A write waits
    // for the check of the file's pages: while it runs, the theme is stored once the start has
    // settled on it, so that the page is not held up meanwhile (it shows the dark theme already).
    QTimer::singleShot(0, this, [this] {
        // This runs from the event loop with the page as context, so nothing happens if the page
        // is deleted first. When writes already go through, there is no need to wait for the
        // signal below.
        if (state.database.integrityWritesThrough()) {
            storeOpeningTheme();
            return;
        }
        // The connection removes itself after the first signal. The user may have changed the
        // theme by then, which is why storeOpeningTheme() checks the conditions again instead of
        // relying on those of the constructor.
        connect(&state, &AppState::startupSettled, this, &BusinessSetupScreen::storeOpeningTheme, Qt::SingleShotConnection);
    });
}

// Stores the dark mode the page already shows. It can run well after the constructor, so it acts
// only if the opening theme is still pending and the state is not dark yet.
void BusinessSetupScreen::storeOpeningTheme()
{
    if (!m_opensDark || state.themeMode == QLatin1String("dark"))
        return;
    // A failed write is only logged, since the theme is no reason to stop the setup. m_opensDark
    // then stays set, so layoutKey() still says "dark" and the page keeps its look.
    try {
        state.setAppThemeMode(QStringLiteral("dark"));
    } catch (const std::exception &error) {
        qWarning().noquote() << "ZELTO theme not stored:" << QString::fromUtf8(error.what());
    }
}

// Walks the table from the top and returns the first entry whose English text is equal. The keys
// are decoded as UTF-8 because some hold characters outside ASCII, such as the bullet or the long
// dash.
QString BusinessSetupScreen::_turkishText(const QString &english)
{
    for (const auto &[key, value] : turkishTable())
        if (english == QString::fromUtf8(key))
            return QString::fromUtf8(value);
    // Doubles as the sign for "not in the table": t() compares against this very text. The two
    // literals must stay identical, or the sign itself would appear on the page.
    return QStringLiteral("Türkçe çeviri eksik");
}

// Chooses among the given texts by the page's language, m_language. Kurdish is also the key for
// the catalogue, so ku must be the catalogue's own wording wherever a language without a text of
// its own has to be found through it.
QString BusinessSetupScreen::t(const QString &ku, const QString &ar, const QString &en, const QString &fa) const
{
    if (m_language == QLatin1String("tr")) {
        // A text the screen's table lacks takes the catalogue's Turkish form, else the English one;
        // the page never shows "translation missing" in place of a text.
        const QString table = _turkishText(en);
        if (table != QStringLiteral("Türkçe çeviri eksik"))
            return table;
        // Second try for Turkish: the catalogue, asked with the Kurdish text. An empty answer, or
        // one that still contains Arabic script, cannot be Turkish, and the English text is used
        // instead.
        const QString catalogue = ZeltoI18n::translateTo(ku, QStringLiteral("tr"));
        return catalogue.trimmed().isEmpty() || ZeltoI18n::containsArabicScript(catalogue) ? en : catalogue;
    }
    // The Persian text is optional. Without it, the catalogue's Persian form of the Kurdish text
    // is taken.
    const QString persian = fa.isEmpty() ? ZeltoI18n::translateTo(ku, QStringLiteral("fa")) : fa;
    const QString code = m_language;
    if (code == QLatin1String("ar"))
        return ar;
    if (code == QLatin1String("fa"))
        return persian;
    if (code == QLatin1String("en"))
        return en;
    if (code == QLatin1String("ku"))
        return ku;
    // Reached by languages other than the five handled above. A catalogue answer that is empty or
    // equals the Kurdish key means there is no translation, and English is shown.
    const QString pack = ZeltoI18n::translateTo(ku, code);
    return pack.isEmpty() || pack == ku ? en : pack;
}

// For texts known only by their Kurdish key, such as the messages of submit(). Where a call
// supplies its own Arabic and English wording, t() and shown() are used instead.
QString BusinessSetupScreen::phrase(const QString &key) const
{
    return ZeltoI18n::translateFor(m_language, key);
}

QString BusinessSetupScreen::shown(const QString &ku, const QString &ar, const QString &en, const QString &fa) const
{
    return ZeltoI18n::translate(t(ku, ar, en, fa));
}

bool BusinessSetupScreen::_validEmail(const QString &text)
{
    static const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QStringLiteral("[^\\s@]+@[^\\s@]+\\.[^\\s@]+")));
    return expression.match(text.trimmed()).hasMatch();
}

// Counts the fulfilled requirements for the progress display. submit() tests the same requirements
// as ten separate checks, because password and PIN each have one for their form and one for the
// repetition, so a changed rule must be changed in both places. The total of 8 is also written
// into readinessPercent() and refreshLive(). Opening cash is not part of the count.
int BusinessSetupScreen::_setupCompletedSteps() const
{
    // Two empty password fields are equal, but the length test keeps them from counting as done.
    // The password is measured as typed, spaces included, whereas the PIN and the names are
    // trimmed first.
    const bool checks[] = {
        _ownerName.trimmed().size() >= 2,
        _validEmail(_email),
        _password.size() >= 8 && _password == _confirmPassword,
        isFourDigits(_pin.trimmed()) && _pin.trimmed() == _confirmPin.trimmed(),
        !_logoData.isEmpty(),
        _businessName.trimmed().size() >= 2,
        !_phone.trimmed().isEmpty(),
        !_address.trimmed().isEmpty(),
    };
    return int(std::count(std::begin(checks), std::end(checks), true));
}

int BusinessSetupScreen::readinessPercent(int completedSteps)
{
    return int(std::floor(completedSteps * 100.0 / 8.0 + 0.5));
}

// Uses the bar's size hint rather than its current width, so the result can be used during the
// first build, before any layout has placed the bar.
int BusinessSetupScreen::availableWidth() const
{
    // The vertical scroll bar is always shown.
    return width() - m_scroll->verticalScrollBar()->sizeHint().width();
}

// The limit applies to the width without the scroll bar. With a bar of 10 pixels, a page of 990 is
// wide and one of 989 is not.
bool BusinessSetupScreen::wide() const
{
    return availableWidth() >= 980;
}

// Takes the side margins off and caps the rest. An available width of 1600 leaves 1532 and is cut
// to 1480. At the breakpoint the content becomes narrower as the page grows: 979 gives 947 with
// margins of 16, while 980 gives 912 with margins of 34.
int BusinessSetupScreen::contentWidth() const
{
    return std::min(1480, availableWidth() - 2 * (wide() ? 34 : 16));
}

bool BusinessSetupScreen::lightTheme() const
{
    // The backdrop, the framed bands and the form panels stay dark in both themes; the parts that
    // follow the theme (the theme control, the story panels and tiles) take the program's theme.
    return isLightTheme;
}

// For labels that read the same in every language but Turkish; the Turkish wording is handed in
// directly, so no table entry is needed.
QString BusinessSetupScreen::fixedLabel(const QString &label, const QString &turkish) const
{
    return isTurkish() ? turkish : label;
}

// What the page's build depends on besides the form: language, wide flag, the window-width
// decorations and the catalogue title size.
QString BusinessSetupScreen::layoutKey() const
{
    // Measured on the top-level window, not on this page, which can be narrower than the window
    // that holds it.
    const int windowWidth = window()->width();
    // The widths enter as yes/no digits, so the key changes only when a limit is crossed, not with
    // each pixel. An English page in the dark theme with every limit passed gives "en|dark|1111";
    // in a window 740 wide it gives "en|dark|0100". Anything new that the build depends on must be
    // added here, or the page will not follow it.
    return m_language + QLatin1Char('|') + (m_opensDark ? QStringLiteral("dark") : state.themeMode) + QLatin1Char('|')
        + QString::number(wide())
        + QString::number(windowWidth > 720) + QString::number(windowWidth > 760) + QString::number(contentWidth() - 40 >= 860);
}

// Runs the update at once, so a new widget starts with the right values, and keeps it for
// refreshLive() to repeat in the order of registration. Widgets used inside the function must live
// as long as its entry in m_live.
void BusinessSetupScreen::live(std::function<void(int)> update)
{
    update(_setupCompletedSteps());
    m_live.append(std::move(update));
}

// Qt holds back the resize event of a hidden widget until it is shown, so the resize() in the
// constructor takes effect here only after the first build.
void BusinessSetupScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    // Puts the backdrop behind its siblings again, so that it cannot cover the form.
    m_background->lower();
    // Only a crossed limit needs new widgets. Within the same layout, adjusting the margins is
    // enough and leaves the fields and their focus in place.
    if (layoutKey() != m_builtKey)
        rebuild();
    else
        applyMargins();
}

// Validates, copies the form and starts the creation, which reports back through a callback. The
// function returns to its caller without waiting for _finishSetup().
void BusinessSetupScreen::submit()
{
    // Stops a second press while the business is being created, and any submission while an image
    // is still being chosen.
    if (_saving || _pickingImage)
        return;
    // The checks in the order they are made; the first that fails is shown.
    const std::pair<bool, QString> checks[] = {
        {_ownerName.trimmed().size() < 2, ZELTO_I18N("ناوی خاوەن بیزنس بنووسە.")},
        {!_validEmail(_email), ZELTO_I18N("ئیمەیڵێکی دروست بنووسە.")},
        {_password.size() < 8, ZELTO_I18N("پاسۆرد لانیکەم 8 پیت/ژمارە بێت.")},
        {_password != _confirmPassword, ZELTO_I18N("دوو پاسۆردەکە یەکسان نین.")},
        {!isFourDigits(_pin.trimmed()), ZELTO_I18N("PIN دەبێت تەنها 4 ژمارە بێت. [pin digits]")},
        {_pin.trimmed() != _confirmPin.trimmed(), ZELTO_I18N("دوو PIN ـەکە یەکسان نین. [pin values]")},
        {_logoData.isEmpty(), ZELTO_I18N("تکایە لۆگۆی بیزنس هەڵبژێرە.")},
        {_businessName.trimmed().size() < 2, ZELTO_I18N("ناوی بیزنس/پڕۆژە بنووسە.")},
        {_phone.trimmed().isEmpty(), ZELTO_I18N("ژمارەی تەلەفۆنی بیزنس بنووسە. [business phone]")},
        {_address.trimmed().isEmpty(), ZELTO_I18N("ناونیشانی بیزنس بنووسە.")},
    };
    // All conditions were evaluated when the list was made; the loop only looks for the first
    // failure. With an owner name of one letter and no logo, the user sees the message about the
    // name, and the one about the logo on a later attempt.
    for (const auto &[failed, message] : checks) {
        if (failed) {
            showMessage(this, phrase(message));
            return;
        }
    }
    // Has to be checked before the business is created. _applyOpeningCash() runs afterwards and
    // reads an unusable amount as 0, so a mistyped sum would be skipped without a word.
    if (!_openingCashValid()) {
        showMessage(this, ZeltoI18n::translateFor(m_language, QStringLiteral("باڵانسی سەرەتای صندوق دەبێت ژمارەیەکی 0 یان زیاتر بێت.")));
        return;
    }
    // Done before the members are copied below, so that whatever a field hands over on losing the
    // focus still reaches the form.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // Set before refreshLive(), which reads it to disable the buttons and to show the save button
    // as busy.
    _saving = true;
    refreshLive();
    AppState::BusinessRegistration form;
    form.ownerName = _ownerName.trimmed();
    form.email = _email.trimmed();
    // Passed on exactly as typed, unlike the other texts: a space at either end belongs to the
    // password, and the length check above counted it.
    form.password = _password;
    form.pin = _pin.trimmed();
    form.businessName = _businessName.trimmed();
    form.phone = _phone.trimmed();
    form.address = _address.trimmed();
    form.logoData = _logoData;
    form.publicEmail = _publicEmail.trimmed();
    form.website = _website.trimmed();
    form.tagline = _tagline.trimmed();
    form.services = _services.trimmed();
    form.socialLine = _socialLine.trimmed();
    // The list may still be the one the constructor took from the state, which has not gone
    // through the cleaning that pickPartnerLogos() applies to its additions.
    form.partnerLogos = SafeImageUploadService::sanitizePartnerLogos(_partnerLogos);
    // The three hashes are made beside the window; the form stays drawn as saving meanwhile.
    credential_checks::completeBusinessSetup(state, form, this, [this](std::exception_ptr error) {
        // Cleared on success and on failure alike, or a failed attempt would leave the form
        // locked.
        _saving = false;
        if (error) {
            // The buttons must be released before the rethrow, because nothing after it runs. The
            // typed values are untouched, so the user can try again.
            refreshLive();
            std::rethrow_exception(error);
        }
        _finishSetup();
    });
}

// Replacing the page comes last, since everything before it still needs this screen and its
// members. A failure to store the opening cash changes only the message, not the path to the login
// page.
void BusinessSetupScreen::_finishSetup()
{
    // The business exists now; cash that could not be stored is entered later on the wallets page.
    const QString cashFailed = _applyOpeningCash();
    // An empty string from _applyOpeningCash() means success; otherwise it is the message to show.
    // The message belongs to the window rather than to this page, which is replaced a moment
    // later.
    showMessage(window(), !cashFailed.isEmpty() ? cashFailed : shown(QStringLiteral("هەژمارە تایبەتییەکەت و PIN ـی پارێزراو ئامادەن."), QStringLiteral("حساب المالك ورمز PIN الآمن جاهزان."),
                                QStringLiteral("Your owner account and secure PIN are ready."), QStringLiteral("حساب مالک و PIN امن آمادهاند.")));
    Q_EMIT setupCompleted();
    // Outside a page stack there is nothing to replace, and the signal alone tells the
    // surroundings that the setup is done.
    if (PageStack *navigator = PageStack::of(this))
        navigator->replace(new LoginScreen(state), this);
}

// Opens the backup centre above this page and waits for it to close. Only a restore that leaves
// the state with a completed setup leads on to the login page; in the other cases the form is
// still there underneath.
void BusinessSetupScreen::restoreExistingBusiness()
{
    if (_saving || _pickingImage)
        return;
    PageStack *navigator = PageStack::of(this);
    if (!navigator)
        return;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    auto *centre = new BackupCenterScreen(state, true);
    // The connection ends with this screen, so a closed setup page is left alone.
    connect(centre, &BackupCenterScreen::closed, this, [this, centre] {
        // The result has three forms: true, false and not set at all. Comparing with an optional
        // that holds true turns away the other two, so leaving the centre without a result changes
        // nothing here.
        if (centre->result() != std::optional<bool>(true))
            return;
        // The state still describes the time before the restore. It must be read again before
        // setupComplete can tell whether the backup holds a finished business.
        state.reload();
        if (!state.setupComplete)
            return;
        Q_EMIT setupCompleted();
        if (PageStack *current = PageStack::of(this))
            current->replace(new LoginScreen(state), this);
    });
    navigator->push(centre);
}

// The handbook is pushed rather than put in place of this page, so the typed data is still there
// on return.
void BusinessSetupScreen::openHandbook()
{
    PageStack *navigator = PageStack::of(this);
    if (!navigator)
        return;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // Standing on the navigator, the handbook brings its own title bar.
    navigator->push(new SystemCatalogScreen(state));
}

// The picker returns only when the choice is over, and the page can be gone by then. No member may
// be touched after it until the guard has been checked, on the normal path and in the catch branch
// alike.
void BusinessSetupScreen::pickLogo()
{
    if (_pickingImage || _saving)
        return;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // Raised before the picker opens, so that submit(), restoring and a second picker turn back at
    // their first check while it is open.
    _pickingImage = true;
    refreshLive();
    QPointer<BusinessSetupScreen> guard(this);
    SafeImageResult result;
    try {
        result = SafeImageUploadService::pickMainLogo();
    } catch (const std::exception &) {
        if (!guard)
            return;
        _pickingImage = false;
        showMessage(this, shown(QStringLiteral("کێشەی upload ڕوویدا، بەڵام بەرنامەکە پارێزراوە."),
                                QStringLiteral("حدث خطأ في رفع الصورة لكن التطبيق آمن."),
                                QStringLiteral("Image upload failed safely.")));
        // Draws the page with the flag lowered again. The logo chosen earlier is still in
        // _logoData, as an error does not touch it.
        rebuild();
        return;
    }
    if (!guard)
        return;
    _pickingImage = false;
    // Cancelling says nothing and keeps the current logo. A result without image data also keeps
    // it, but shows the picker's own message or, failing that, a general one.
    if (!result.cancelled) {
        if (!result.dataUri)
            showMessage(this, result.message ? *result.message
                                             : shown(QStringLiteral("وێنەکە نەتوانرا ئامادە بکرێت."), QStringLiteral("تعذر تجهيز الصورة."),
                                                     QStringLiteral("The image could not be prepared.")));
        else
            _logoData = *result.dataUri;
    }
    // Needed after cancelling too, because refreshLive() disabled the buttons when the picker was
    // opened.
    rebuild();
}

void BusinessSetupScreen::pickPartnerLogos()
{
    if (_pickingImage || _saving)
        return;
    // The picker is told how many logos still fit: with a limit of 24 and 20 present, it gets 4. A
    // stored list that is already longer than the limit gives a negative number, which the next
    // check treats like a full one.
    const int free = SafeImageUploadService::partnerLogoMaxCount - int(_partnerLogos.size());
    if (free <= 0) {
        showMessage(this, shown(QStringLiteral("سنووری 24 لوگۆ پڕ بووە."), QStringLiteral("تم بلوغ حد 24 شعاراً."),
                                QStringLiteral("The 24-logo limit is full.")));
        return;
    }
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    _pickingImage = true;
    refreshLive();
    QPointer<BusinessSetupScreen> guard(this);
    SafeImageBatchResult result;
    try {
        result = SafeImageUploadService::pickPartnerLogos(free);
    } catch (const std::exception &) {
        if (!guard)
            return;
        _pickingImage = false;
        showMessage(this, shown(QStringLiteral("Upload تەواو نەبوو؛ دووبارە هەوڵ بدە."), QStringLiteral("لم يكتمل الرفع؛ حاول مرة أخرى."),
                                QStringLiteral("Upload did not complete; try again.")));
        rebuild();
        return;
    }
    if (!guard)
        return;
    _pickingImage = false;
    if (!result.cancelled) {
        // The new logos go behind the present ones, and the joined list is cleaned as a whole
        // rather than just the additions.
        if (!result.dataUris.isEmpty())
            _partnerLogos = SafeImageUploadService::sanitizePartnerLogos(_partnerLogos + result.dataUris);
        // Tested apart from the images, because a batch can bring both: some logos that were
        // accepted and a message to go with them.
        if (result.message)
            showMessage(this, *result.message);
    }
    rebuild();
}

// An index outside the list is ignored. After a removal the later logos move down by one: with
// four logos, removing index 1 turns the former 2 into 1. The page is therefore rebuilt, so that
// what it shows matches the new positions.
void BusinessSetupScreen::removePartnerLogoAt(int index)
{
    if (index < 0 || index >= _partnerLogos.size())
        return;
    _partnerLogos.removeAt(index);
    rebuild();
}

void BusinessSetupScreen::_switchLanguage(const QString &code)
{
    if (code == m_language)
        return;
    // Holds the old language only while the switch is running, so that the rebuild inside it can
    // tell what the page is changing from. It is empty at all other times.
    m_previousLanguage = m_language;
    // The function passed in refers to this call's own parameter, so it must run before
    // switchLanguage() returns. Inside it the new language is set first, because rebuild() takes
    // its texts from m_language.
    access_kit::switchLanguage(state, code, [&] {
        m_language = code;
        rebuild();
    });
    m_previousLanguage.clear();
}

// Brings the existing widgets up to date with the form without rebuilding them, so that typing
// keeps its focus. Parts the current layout does not have are null pointers and are skipped.
void BusinessSetupScreen::refreshLive()
{
    const int steps = _setupCompletedSteps();
    const bool complete = readinessPercent(steps) == 100;
    const QColor color = complete ? kGreen : kGold;
    for (const auto &update : std::as_const(m_live))
        update(steps);
    if (m_countLine) {
        // The Turkish sentence is put together here because the table is searched by whole texts
        // and cannot hold one for each number. Isolating the digits keeps their place within
        // right-to-left text.
        const QString n = QString::number(steps);
        m_countLine->setText(format::isolateNumbers(
            isTurkish() ? QStringLiteral("8 gerekli kurulum öğesinden ") + n + QStringLiteral(" tanesi tamamlandı")
                        : t(n + QStringLiteral(" لە 8 خاڵی سەرەکی تەواوە"), QStringLiteral("اكتمل ") + n + QStringLiteral(" من 8 عناصر أساسية"),
                            n + QStringLiteral(" of 8 required setup items complete"))));
    }
    const int remaining = 8 - steps;
    if (m_statusTitle && m_statusLine && m_statusBox) {
        m_statusBox->setProperty("complete", complete);
        // arg() fills the lowest remaining number, not the leftmost mark. The colour name
        // therefore goes to %1 in the border, although it stands last in the text, and red, green
        // and blue go to %2, %3 and %4. The alpha of 26 out of 255 gives a tint of about a tenth.
        m_statusBox->setStyleSheet(QStringLiteral("QFrame#statusBox { background: rgba(%2,%3,%4,26); border: 1px solid %1; border-radius: 12px; }")
                                       .arg(color.name())
                                       .arg(color.red())
                                       .arg(color.green())
                                       .arg(color.blue()));
        setGround(m_statusBox, QColor(0x0B, 0x14, 0x1D));
        if (m_statusIcon) {
            // Verified once everything is ready, pending tasks while work remains.
            icons::setLabelGlyph(m_statusIcon, complete ? icons::glyph::verified : kPendingTasksGlyph, color, 22);
            m_statusIcon->setProperty("complete", complete);
            inkIcon(m_statusIcon, color);
        }
        if (complete) {
            m_statusTitle->setText(shown(QStringLiteral("هەموو زانیارییە سەرەکییەکان ئامادەن"), QStringLiteral("جميع البيانات الأساسية جاهزة"),
                                         QStringLiteral("All required setup data is ready")));
            m_statusLine->setText(shown(QStringLiteral("دەتوانیت workspace ـەکە Launch بکەیت."), QStringLiteral("يمكنك الآن تشغيل مساحة العمل."),
                                        QStringLiteral("You can launch the workspace now.")));
        } else {
            // Counts down what is missing: with 5 of 8 steps done, the line names 3. This branch
            // is never reached with 0, as that case is complete.
            const QString r = QString::number(remaining);
            m_statusTitle->setText(shown(QStringLiteral("Setup ـەکە هێشتا تەواو نییە"), QStringLiteral("الإعداد غير مكتمل بعد"),
                                         QStringLiteral("Setup still needs attention")));
            m_statusLine->setText(format::isolateNumbers(
                m_language == QLatin1String("tr")
                    ? QStringLiteral("Başlatmadan önce ") + r + QStringLiteral(" gerekli öğe kaldı.")
                    : t(r + QStringLiteral(" خاڵی پێویست ماوە بۆ Launch."), QStringLiteral("تبقى ") + r + QStringLiteral(" عناصر مطلوبة قبل التشغيل."),
                        r + QStringLiteral(" required items remain before launch."))));
        }
    }
    // Saving and picking lock the same controls, matching the first check in submit(),
    // restoreExistingBusiness() and both pickers.
    const bool blocked = _saving || _pickingImage;
    if (m_saveButton) {
        m_saveButton->setEnabled(!blocked);
        showBusyIcon(m_saveButton, _saving, 0xeb9b, QColor(0x07, 0x10, 0x19), 20); // rocket, a turning ring while saving
        m_saveButton->setText(withLiteralAmpersands(
            _saving ? shown(QStringLiteral("هەژمار دروست دەکرێت..."), QStringLiteral("جارٍ إنشاء الحساب..."),
                            QStringLiteral("Creating business..."))
                    : shown(QStringLiteral("هەڵگرتنی بیزنس و بەردەوامبوون"), QStringLiteral("حفظ المشروع والمتابعة"),
                            QStringLiteral("Save business & launch workspace"))));
    }
    for (QPushButton *button : {m_restoreButton.data(), m_logoButton.data(), m_addLogosButton.data()})
        if (button)
            button->setEnabled(!blocked);
    // A logo can be removed while the business is being created, not while an image is picked.
    for (const auto &remove : std::as_const(m_removeLogoButtons))
        if (remove)
            remove->setEnabled(!_pickingImage);
    // The echo mode is switched on the existing fields, so showing or hiding the passwords keeps
    // the typed text.
    for (const auto &field : m_passwordFields)
        if (field)
            field->setEchoMode(_showPassword ? QLineEdit::Normal : QLineEdit::Password);
    // Comes last because it works on the texts set above; run earlier, it would see the previous
    // ones.
    if (m_statusBox && ZeltoI18n::isRtlLanguage(m_language))
        markRightToLeftParagraphs(m_statusBox);
}
