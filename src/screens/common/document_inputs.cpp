#include "screens/common/document_inputs.h"

#include "app/app_state.h"

namespace document_inputs {

pdfdoc::BusinessProfile businessProfile(const AppState &state)
{
    pdfdoc::BusinessProfile profile;
    profile.shopName = state.shopName;
    profile.address = state.businessAddress;
    profile.phone = state.businessPhone;
    profile.publicEmail = state.businessPublicEmail;
    profile.website = state.businessWebsite;
    profile.tagline = state.businessTagline;
    profile.services = state.businessServices;
    profile.socialLine = state.businessSocialLine;
    profile.logoDataUri = state.businessLogoData;
    profile.logoFit = state.pdfLogoFit;
    profile.logoScale = state.pdfLogoScale;
    profile.partnerLogos = state.partnerLogos;
    return profile;
}

pdfdoc::Product product(const Product &product)
{
    pdfdoc::Product result;
    result.id = product.id;
    result.name = product.name;
    result.imagePath = product.imagePath;
    result.description = product.description;
    result.unitLabel = product.unitLabel;
    return result;
}

QList<pdfdoc::SaleLine> saleLines(const QList<SaleItem> &items)
{
    QList<pdfdoc::SaleLine> lines;
    lines.reserve(items.size());
    for (const SaleItem &item : items) {
        pdfdoc::SaleLine line;
        line.product = product(item.product);
        line.qty = item.qty;
        line.unitPrice = item.unitPrice;
        line.serialNumbers = item.serialNumbers;
        line.unitLabel = item.unitLabel;
        line.unitFactor = item.unitFactor;
        lines.append(line);
    }
    return lines;
}

std::optional<pdfdoc::Party> party(const std::optional<Customer> &customer)
{
    if (!customer)
        return std::nullopt;
    return pdfdoc::Party{customer->id, customer->name, customer->phone, customer->address};
}

InvoiceLanguage documentLanguage(const QString &uiLanguage)
{
    return invoice_language::fromCode(uiLanguage);
}

double taxRatePercent(double subtotal, double discount, double tax)
{
    return subtotal > discount ? tax * 100 / (subtotal - discount) : 0;
}

} // namespace document_inputs
