# The point's settings sheet and disconnect dialog (the views are this folder's QML).
target_sources(app_core PRIVATE src/ui/PointSettings.h src/ui/PointSettings.cpp)
