#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "board/tilerotate.hpp"
#include "mirror/board.hpp"
#include "protocol/pendingrequest.hpp"

class BoardAreaWidget;
class NXButtonRailTile;
class QAction;
class QActionGroup;
class QLabel;
class QStatusBar;
class QToolBar;

// A board window: the canvas in a scroll area with a toolbar, the edit
// toolbar of tools and the tile palette, and a status bar. Turns the canvas's
// clicks into edits in edit mode and into operating calls otherwise.
class BoardWidget : public QWidget
{
  Q_OBJECT

public:
  BoardWidget(std::shared_ptr<Board> board, QWidget* parent = nullptr);
  //! Releases lit NX buttons and cancels every pending request.
  ~BoardWidget() override;

  BoardAreaWidget* boardArea() const { return m_boardArea; }
  QToolBar* editToolBar() const { return m_editToolBar; }
  QStatusBar* statusBar() const { return m_statusBar; }
  QLabel* statusBarLocation() const { return m_statusBarLocation; }
  QLabel* statusBarZoom() const { return m_statusBarZoom; }
  QAction* zoomInAction() const { return m_zoomInAction; }
  QAction* zoomOutAction() const { return m_zoomOutAction; }
  QAction* mouseToolAction() const { return m_mouseToolAction; }
  QAction* moveToolAction() const { return m_moveToolAction; }
  QAction* resizeToolAction() const { return m_resizeToolAction; }
  QAction* deleteToolAction() const { return m_deleteToolAction; }
  QAction* resizeToContentsAction() const { return m_resizeToContentsAction; }
  const QList<QAction*>& paletteActions() const { return m_paletteActions; }
  //! Ids of the add requests still waiting for their reply.
  QList<int> addTileRequestIds() const { return m_addTileRequests.ids(); }

  //! How long a first NX button stays lit waiting for the second; 3 s unless set.
  int nxHoldInterval() const { return m_nxHoldInterval; }
  void setNXHoldInterval(int ms) { m_nxHoldInterval = ms; }
  //! How long a pair of NX buttons stays lit after the second press; 200 ms unless set.
  int nxReleaseInterval() const { return m_nxReleaseInterval; }
  void setNXReleaseInterval(int ms) { m_nxReleaseInterval = ms; }
  //! Runs the hold or the release interval while NX buttons are lit.
  const QTimer& nxTimer() const { return m_nxTimer; }

  //! Selects a palette kind, or a tool (null).
  void actionSelected(const Board::TileInfo* info);
  //! Turns the pending tile to the next allowed rotation.
  void rotateTile(bool counterClockwise);

public Q_SLOTS:
  void stopTimerAndReleaseButtons();
  void worldEditChanged(bool value);
  void zoomLevelChanged(int value);
  void tileClicked(int16_t x, int16_t y);
  void rightClicked();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool editMode() const;
  void buildPalette();
  //! Keeps an action enabled as the board method's Enabled attribute.
  void followMethod(QAction* action, const QString& methodName, bool fallBackToMouse);
  void mouseTileLocationChanged(int16_t x, int16_t y);
  void editClicked(int16_t x, int16_t y);
  void operateClicked(int16_t x, int16_t y);
  //! Sends the next of a method's values, or offers them all in a menu.
  void chooseValue(const ObjectPtr& object, TileId id, const QString& propertyName, const QString& methodName);
  void nxButtonClicked(const std::shared_ptr<NXButtonRailTile>& button);
  void startHoldTimer(const std::shared_ptr<NXButtonRailTile>& button);
  void startReleaseTimer(const std::shared_ptr<NXButtonRailTile>& first, const std::shared_ptr<NXButtonRailTile>& second);
  void releaseNXButton(const std::shared_ptr<NXButtonRailTile>& button);

  std::shared_ptr<Board> m_board;
  ObjectPtr m_nxManager;
  PendingRequest m_nxManagerRequest;
  BoardAreaWidget* m_boardArea;
  QStatusBar* m_statusBar;
  QLabel* m_statusBarMessage;
  QLabel* m_statusBarLocation;
  QLabel* m_statusBarZoom;
  QAction* m_zoomInAction = nullptr;
  QAction* m_zoomOutAction = nullptr;
  QToolBar* m_editToolBar = nullptr;
  QList<QAction*> m_paletteActions;
  QActionGroup* m_editToolGroup;
  QAction* m_mouseToolAction = nullptr;
  QAction* m_moveToolAction = nullptr;
  QAction* m_resizeToolAction = nullptr;
  QAction* m_deleteToolAction = nullptr;
  QAction* m_resizeToContentsAction = nullptr;
  bool m_moveStarted = false;
  TileLocation m_moveFrom;
  bool m_resizeStarted = false;
  TileLocation m_resizeOrigin;
  uint8_t m_pendingRotateMask = 0;
  TileRotate m_pendingRotate = TileRotate::Deg0;
  std::weak_ptr<NXButtonRailTile> m_nxFirstPressed;
  int m_nxHoldInterval = 3000;
  int m_nxReleaseInterval = 200;
  QTimer m_nxTimer;
  std::weak_ptr<NXButtonRailTile> m_nxReleaseA;
  std::weak_ptr<NXButtonRailTile> m_nxReleaseB;
  //! Every pending add: each reply names its own new tile.
  PendingRequests m_addTileRequests;
  //! Pending moves, resizes and deletes, whose replies are not looked at.
  PendingRequests m_editRequests;
  //! Held, so the "edit" property stays valid while the window lives.
  ObjectPtr m_world;
};
