#pragma once

#include <sstream>
#include <string>

namespace lab {

// A small SVG picture written as it is drawn: rectangles, lines, polylines and text, in user
// units with y down. Enough for bar and line charts.
class Svg {
  public:
    Svg(double width, double height);
    void rect(double x, double y, double w, double h, const std::string& fill);
    void line(double x1, double y1, double x2, double y2, const std::string& stroke,
              double width = 1);
    void polyline(const std::string& points, const std::string& stroke, double width = 2);
    void circle(double x, double y, double r, const std::string& fill);
    enum class Anchor { Start, Middle, End };
    void text(double x, double y, const std::string& s, double size = 14,
              Anchor anchor = Anchor::Start, const std::string& fill = "#222");
    std::string str() const;

    static std::string number(double v);  // short and the same on every machine
    static std::string escape(const std::string& s);

  private:
    double width_, height_;
    std::ostringstream body_;
};

}  // namespace lab
