#pragma once

#include <QWidget>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "foundation/serverenums.hpp"
#include "mirror/chunkedobjectsrequest.hpp"
#include "mirror/objectptr.hpp"
#include "protocol/pendingrequest.hpp"

class AbstractProperty;
class Method;
class ObjectProperty;
class QKeyEvent;
class QLabel;
class QVBoxLayout;
class SliderWidget;
class SpeedoMeterWidget;
class ThrottleButton;
class UnitProperty;

// The content of a throttle window: drives one train through a server
// throttle object of its own ("throttle.client"), which first acquires the
// train. Shows the train's name, a speedometer, a speed slider, the drive
// buttons, the decoder function buttons of its vehicles and a status line
// with one button that acquires, steals or releases the train. Every control
// follows the train's properties, never its own commands; replies are not
// looked at. Keys and the wheel drive the train and switch functions.
class ThrottleWidget : public QWidget
{
public:
  struct VehicleDecoder
  {
    ObjectPtr decoder;
    std::vector<ObjectPtr> functions;
  };

  //! Highest function number a decoder has a button for.
  static constexpr int maxFunctionNumber = 68;
  //! Most function buttons of one vehicle.
  static constexpr int maxFunctionButtons = maxFunctionNumber + 1;

  ThrottleWidget(ObjectPtr train, QWidget* parent = nullptr);
  //! Withdraws every pending request; sends nothing to the throttle.
  ~ThrottleWidget() override;

  const ObjectPtr& train() const { return m_train; }
  //! The window's throttle object, null until the server created it.
  const ObjectPtr& throttle() const { return m_throttle; }
  //! This window's throttle holds a train (it only ever asks for its own).
  bool throttleAcquired() const;
  //! The status line's button that acquires, steals or releases the train.
  ThrottleButton* throttleAction() const { return m_throttleAction; }

  // drive commands: nothing unless acquired and the method exists, except
  // that an emergency stop works without holding the train
  void setSpeed(double speed, bool immediate);
  void setDirection(Direction direction);
  void faster(bool immediate);
  void slower(bool immediate);
  void emergencyStop();

  void updateThrottleControls();
  void updateSpeedMax();
  void updateSpeedUnit();

  //! The first function of that number over all vehicles; null when none.
  const ObjectPtr& getFunction(int number) const;
  const ObjectPtr& getFunction(DecoderFunctionFunction function) const;
  //! The function a key selects (digits, L, S, M); null when none.
  const ObjectPtr& getFunction(const QKeyEvent& event) const;

protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void throttleCreated(const ObjectPtr& object);
  void acquireOrRelease();
  void throttleSpeedChanged(double value);

  void fetchTrainVehicles();
  void fetchTrainVehicleDecoders();
  void fetchTrainVehicleDecoderFunctions(size_t index);
  void createDecoderFunctionWidgets(size_t index);

  ObjectPtr m_train;
  AbstractProperty* m_trainHasThrottle = nullptr;
  AbstractProperty* m_trainThrottleName = nullptr;
  AbstractProperty* m_trainDirection = nullptr;
  UnitProperty* m_trainSpeed = nullptr;
  UnitProperty* m_trainThrottleSpeed = nullptr;
  AbstractProperty* m_trainIsStopped = nullptr;
  AbstractProperty* m_trainEmergencyStop = nullptr;
  ObjectPtr m_trainVehicles;
  std::vector<ObjectPtr> m_vehicles;
  std::vector<VehicleDecoder> m_vehicleDecoders;
  ObjectPtr m_throttle;
  ObjectProperty* m_throttleTrain = nullptr;
  Method* m_throttleAcquire = nullptr;
  Method* m_throttleRelease = nullptr;
  Method* m_throttleSetSpeed = nullptr;
  Method* m_throttleFaster = nullptr;
  Method* m_throttleSlower = nullptr;
  Method* m_throttleEmergencyStop = nullptr;
  Method* m_throttleSetDirection = nullptr;
  PendingRequest m_createThrottleRequest;
  //! The vehicles list object, then its elements.
  PendingRequest m_trainVehiclesRequest;
  //! Per vehicle: its decoder, then the decoder's function list.
  std::unordered_map<size_t, PendingRequest> m_requests;
  //! Per vehicle: the objects of its decoder's functions.
  std::unordered_map<size_t, ChunkedObjectsRequest> m_functionRequests;
  QLabel* m_nameLabel;
  QVBoxLayout* m_functionsLayout;
  SpeedoMeterWidget* m_speedoMeter;
  SliderWidget* m_speedSlider;
  ThrottleButton* m_stopButton;
  ThrottleButton* m_reverseButton;
  ThrottleButton* m_forwardButton;
  ThrottleButton* m_eStopButton;
  QLabel* m_throttleStatus;
  ThrottleButton* m_throttleAction;
  bool m_updatingSlider = false;
};
