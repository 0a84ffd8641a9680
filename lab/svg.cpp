#include "lab/svg.h"

#include <cstdio>

namespace lab {

Svg::Svg(double width, double height) : width_(width), height_(height) {}

std::string Svg::number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s == "-0" ? "0" : s;
}

std::string Svg::escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&':
                o += "&amp;";
                break;
            case '<':
                o += "&lt;";
                break;
            case '>':
                o += "&gt;";
                break;
            case '"':
                o += "&quot;";
                break;
            default:
                o += c;
        }
    }
    return o;
}

void Svg::rect(double x, double y, double w, double h, const std::string& fill) {
    body_ << "<rect x=\"" << number(x) << "\" y=\"" << number(y) << "\" width=\"" << number(w)
          << "\" height=\"" << number(h) << "\" fill=\"" << escape(fill) << "\"/>\n";
}

void Svg::line(double x1, double y1, double x2, double y2, const std::string& stroke,
               double width) {
    body_ << "<line x1=\"" << number(x1) << "\" y1=\"" << number(y1) << "\" x2=\"" << number(x2)
          << "\" y2=\"" << number(y2) << "\" stroke=\"" << escape(stroke) << "\" stroke-width=\""
          << number(width) << "\"/>\n";
}

void Svg::polyline(const std::string& points, const std::string& stroke, double width) {
    body_ << "<polyline points=\"" << escape(points) << "\" fill=\"none\" stroke=\""
          << escape(stroke) << "\" stroke-width=\"" << number(width) << "\"/>\n";
}

void Svg::circle(double x, double y, double r, const std::string& fill) {
    body_ << "<circle cx=\"" << number(x) << "\" cy=\"" << number(y) << "\" r=\"" << number(r)
          << "\" fill=\"" << escape(fill) << "\"/>\n";
}

void Svg::text(double x, double y, const std::string& s, double size, Anchor anchor,
               const std::string& fill) {
    const char* a = anchor == Anchor::Start ? "start" : anchor == Anchor::Middle ? "middle" : "end";
    body_ << "<text x=\"" << number(x) << "\" y=\"" << number(y) << "\" font-size=\""
          << number(size) << "\" text-anchor=\"" << a << "\" fill=\"" << escape(fill) << "\">"
          << escape(s) << "</text>\n";
}

std::string Svg::str() const {
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(width_) << "\" height=\""
      << number(height_) << "\" viewBox=\"0 0 " << number(width_) << ' ' << number(height_)
      << "\" font-family=\"sans-serif\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n" << body_.str() << "</svg>\n";
    return o.str();
}

}  // namespace lab
