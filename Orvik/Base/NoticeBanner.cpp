/*
 * Builds the banner's state around a host that must outlive it.
 */
#include "Base/NoticeBanner.hpp"

namespace orvik {

NoticeBanner::NoticeBanner(NoticeBannerHost& host, QObject* parent) : QObject(parent), host_(host) {}

}  // namespace orvik
