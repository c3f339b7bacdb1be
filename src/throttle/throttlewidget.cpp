/*
 * Shows one train and drives it through a throttle object requested from the server. Buttons,
 * slider, wheel and keys end in small command methods that call the throttle only while it has
 * acquired a train; their replies are ignored, and the display follows the train's property
 * signals instead. Function buttons come from a chain of requests: vehicles, then each decoder,
 * its function list and the list's items. Function keys search those same items and write the
 * "value" property directly, without asking whether the throttle is acquired.
 */
#include "throttle/throttlewidget.hpp"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "editors/editorsupport.hpp"
#include "foundation/boundedtext.hpp"
#include "foundation/locale.hpp"
#include "mirror/object.hpp"
#include "protocol/callmethod.hpp"
#include "protocol/connection.hpp"
#include "throttle/sliderwidget.hpp"
#include "throttle/speedometerwidget.hpp"
#include "throttle/throttlebutton.hpp"
#include "throttle/throttlefunctionbutton.hpp"
#include "throttle/throttlestyle.hpp"

namespace
{
// The getFunction overloads return references, so "not found" needs an object that outlives the
// call; a local null pointer would dangle.
const ObjectPtr noFunction;

//! Replies of the drive commands are not looked at.
void ignoreReply(const bool& /*result*/, std::optional<const Error> /*error*/)
{
}

//! A label of the window: white, server text shown as it is.
QLabel* newLabel(QWidget* parent)
{
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ThrottleStyle::textColor);
  label->setPalette(palette);
  return label;
}

bool controlHeld(Qt::KeyboardModifiers modifiers)
{
  return modifiers.testFlag(Qt::ControlModifier);
}

// Button clicks and slider changes arrive as signals without modifiers, so the keyboard state is
// asked for here. Wheel and key handlers read the modifiers from their own event instead.
bool immediateFromKeyboard()
{
  return controlHeld(QGuiApplication::keyboardModifiers());
}

// A function without a type counts as OnOff and is toggled.
bool isHold(const Object& function)
{
  return function.getPropertyValueEnum<DecoderFunctionType>(QStringLiteral("type"), DecoderFunctionType::OnOff) == DecoderFunctionType::Hold;
}

uint8_t directionOf(const AbstractProperty& direction)
{
  return static_cast<uint8_t>(direction.toInt64());
}
}

// Looks up the train's properties once, connects their signals, builds the layout and finally
// shows the present values by hand. A property the train lacks is kept as a null pointer, which is
// why connections and later uses are guarded.
ThrottleWidget::ThrottleWidget(ObjectPtr train, QWidget* parent)
  : QWidget(parent)
  , m_train{std::move(train)}
  , m_trainHasThrottle{m_train->getProperty(QStringLiteral("has_throttle"))}
  , m_trainThrottleName{m_train->getProperty(QStringLiteral("throttle_name"))}
  , m_trainDirection{m_train->getProperty(QStringLiteral("direction"))}
  , m_trainSpeed{m_train->getUnitProperty(QStringLiteral("speed"))}
  , m_trainThrottleSpeed{m_train->getUnitProperty(QStringLiteral("throttle_speed"))}
  , m_trainIsStopped{m_train->getProperty(QStringLiteral("is_stopped"))}
  , m_trainEmergencyStop{m_train->getProperty(QStringLiteral("emergency_stop"))}
  , m_nameLabel{newLabel(this)}
  , m_functionsLayout{new QVBoxLayout()}
  , m_speedoMeter{new SpeedoMeterWidget(this)}
  , m_speedSlider{new SliderWidget(this)}
  , m_stopButton{new ThrottleButton(QStringLiteral("0"), this)}
  , m_reverseButton{new ThrottleButton(QStringLiteral("<"), this)}
  , m_forwardButton{new ThrottleButton(QStringLiteral(">"), this)}
  , m_eStopButton{new ThrottleButton(Locale::tr(QStringLiteral("throttle.estop")), this)}
  , m_throttleStatus{newLabel(this)}
  , m_throttleAction{new ThrottleButton(this)}
{
  // named for lookups from outside (tests, style sheets)
  m_nameLabel->setObjectName(QStringLiteral("name"));
  m_speedoMeter->setObjectName(QStringLiteral("speedometer"));
  m_speedSlider->setObjectName(QStringLiteral("speed"));
  m_stopButton->setObjectName(QStringLiteral("stop"));
  m_reverseButton->setObjectName(QStringLiteral("reverse"));
  m_forwardButton->setObjectName(QStringLiteral("forward"));
  m_eStopButton->setObjectName(QStringLiteral("emergency_stop"));
  m_throttleStatus->setObjectName(QStringLiteral("status"));
  m_throttleAction->setObjectName(QStringLiteral("action"));

  // Key events go to the widget with focus, and a plain QWidget accepts none by default; without
  // this the keyboard control would not work.
  setFocusPolicy(Qt::StrongFocus);
  m_eStopButton->setColor(ThrottleStyle::buttonEStopColor);
  // Disabled before the throttle is requested below, since throttleCreated enables it; the other
  // order could undo what the reply has set.
  m_throttleAction->setEnabled(false);

  fetchTrainVehicles();

  const auto& connection = m_train->connection();
  m_createThrottleRequest = PendingRequest(connection, connection->createObject(QStringLiteral("throttle.client"),
    [this](const ObjectPtr& object, std::optional<const Error> /*error*/)
    {
      // Without an object the action button stays disabled and the drive commands do nothing, but
      // the train is still shown and emergencyStop can still write the train's own property.
      if(object)
        throttleCreated(object);
    }));

  if(auto* name = m_train->getProperty(QStringLiteral("name")))
  {
    // One lambda serves the first display and later changes, so window title and label are always
    // set together.
    const auto showName = [this](const QString& value)
    {
      setWindowTitle(Editor::titleText(value));
      m_nameLabel->setText(BoundedText::line(value));
    };
    showName(name->toString());
    connect(name, &AbstractProperty::valueChangedString, this, showName);
  }

  // These properties jointly decide which controls are enabled and what the status line says, so a
  // change of one recomputes them all.
  for(auto* property : {m_trainHasThrottle, m_trainThrottleName, m_trainDirection, m_trainIsStopped, m_trainEmergencyStop})
    if(property)
      connect(property, &BaseProperty::valueChanged, this, &ThrottleWidget::updateThrottleControls);
  if(m_trainSpeed)
  {
    connect(m_trainSpeed, &BaseProperty::valueChanged, this, [this]() { m_speedoMeter->setSpeed(m_trainSpeed->toDouble()); });
    connect(m_trainSpeed, &InterfaceItem::attributeChanged, this,
      [this](AttributeName name, const QVariant& /*value*/)
      {
        if(name == AttributeName::Max)
          updateSpeedMax();
      });
  }
  if(m_trainThrottleSpeed)
  {
    connect(m_trainThrottleSpeed, &BaseProperty::valueChanged, this, [this]() { throttleSpeedChanged(m_trainThrottleSpeed->toDouble()); });
    connect(m_trainThrottleSpeed, &UnitProperty::unitChanged, this, &ThrottleWidget::updateSpeedUnit);
  }
  if(m_trainEmergencyStop)
  {
    connect(m_trainEmergencyStop, &AbstractProperty::valueChangedBool, m_speedoMeter, &SpeedoMeterWidget::setEStop);
    m_speedoMeter->setEStop(m_trainEmergencyStop->toBool());
  }

  connect(m_forwardButton, &ThrottleButton::clicked, this, [this]() { setDirection(Direction::Forward); });
  connect(m_reverseButton, &ThrottleButton::clicked, this, [this]() { setDirection(Direction::Reverse); });
  connect(m_stopButton, &ThrottleButton::clicked, this, [this]() { setSpeed(0.0, immediateFromKeyboard()); });
  connect(m_eStopButton, &ThrottleButton::clicked, this, [this]() { emergencyStop(); });
  connect(m_throttleAction, &ThrottleButton::clicked, this, [this]() { acquireOrRelease(); });
  connect(m_speedSlider, &SliderWidget::valueChanged, this,
    [this](float value)
    {
      // The flag is set while throttleSpeedChanged moves the slider; without the test a speed
      // reported by the train would be sent back to it as a new command.
      if(!m_updatingSlider)
        setSpeed(value, immediateFromKeyboard());
    });

  QFont bold = m_nameLabel->font();
  bold.setWeight(QFont::Bold);
  m_nameLabel->setFont(bold);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_nameLabel, 0);

  auto* middle = new QHBoxLayout();
  // This stretch has to remain the last item, so that the function grids stay at the top;
  // createDecoderFunctionWidgets inserts its grids before it.
  m_functionsLayout->addStretch();
  middle->addLayout(m_functionsLayout, 1);
  auto* drive = new QGridLayout();
  drive->addWidget(m_speedoMeter, 0, 0, 1, 3);
  drive->addWidget(m_speedSlider, 0, 4, 3, 1);
  drive->addWidget(m_reverseButton, 1, 0);
  drive->addWidget(m_stopButton, 1, 1);
  drive->addWidget(m_forwardButton, 1, 2);
  drive->addWidget(m_eStopButton, 2, 0, 1, 3);
  // Only the row of the gauge takes extra height; the rows of buttons keep theirs.
  drive->setRowStretch(0, 1);
  middle->addLayout(drive, 0);
  layout->addLayout(middle, 1);

  auto* status = new QHBoxLayout();
  status->addWidget(m_throttleStatus, 1);
  status->addWidget(m_throttleAction, 0);
  layout->addLayout(status, 0);

  // Scale and unit are set before the speeds that are shown on them.
  updateSpeedMax();
  updateSpeedUnit();
  updateThrottleControls();
  if(m_trainSpeed)
    m_speedoMeter->setSpeed(m_trainSpeed->toDouble());
  if(m_trainThrottleSpeed)
    throttleSpeedChanged(m_trainThrottleSpeed->toDouble());
}

ThrottleWidget::~ThrottleWidget()
{
  // The reply handlers capture this, so outstanding requests are dropped before anything they use
  // goes away. The children are then deleted here because the QWidget destructor would do it only
  // after this class's members, with the objects the children refer to, have been destroyed.
  m_createThrottleRequest.cancel();
  m_trainVehiclesRequest.cancel();
  m_requests.clear();
  m_functionRequests.clear();

  // the function buttons and labels go before the objects they show
  Editor::deleteChildren(*this);
}

// Being in control is read from the throttle's own "train" property: a non-empty object id means
// acquired. It is false until throttleCreated has run, so the command methods may be called at any
// time.
bool ThrottleWidget::throttleAcquired() const
{
  return m_throttleTrain && !m_throttleTrain->objectId().isEmpty();
}

// Does nothing unless a train is acquired and both the method and the speed property exist. The
// slider and gauge are not touched here; they move when the train reports its new throttle speed.
void ThrottleWidget::setSpeed(double speed, bool immediate)
{
  // the unit is that of the train's speed
  if(throttleAcquired() && m_throttleSetSpeed && m_trainSpeed)
    callMethodR<bool>(*m_throttleSetSpeed, ignoreReply, speed, static_cast<SpeedUnit>(m_trainSpeed->unitValue()), immediate);
}

void ThrottleWidget::setDirection(Direction direction)
{
  if(throttleAcquired() && m_throttleSetDirection)
    callMethodR<bool>(*m_throttleSetDirection, ignoreReply, direction);
}

void ThrottleWidget::faster(bool immediate)
{
  if(throttleAcquired() && m_throttleFaster)
    callMethodR<bool>(*m_throttleFaster, ignoreReply, immediate);
}

void ThrottleWidget::slower(bool immediate)
{
  if(throttleAcquired() && m_throttleSlower)
    callMethodR<bool>(*m_throttleSlower, ignoreReply, immediate);
}

// Works without control of the train too: when the throttle has not acquired it, or lacks the
// method, the train's property is written directly. This is why the button does not depend on the
// acquired state.
void ThrottleWidget::emergencyStop()
{
  if(throttleAcquired() && m_throttleEmergencyStop)
    callMethodR<bool>(*m_throttleEmergencyStop, ignoreReply);
  else if(m_trainEmergencyStop)
    m_trainEmergencyStop->setValueBool(true);
}

// Recomputes every control from the current properties instead of tracking what changed, so it can
// be called in any order and repeatedly. The early return lets the code below use the two throttle
// properties without testing them again.
void ThrottleWidget::updateThrottleControls()
{
  if(!m_trainHasThrottle || !m_trainThrottleName)
    return;

  const bool acquired = throttleAcquired();
  const bool eStop = m_trainEmergencyStop && m_trainEmergencyStop->toBool();
  // a control whose property the train lacks stays inactive
  const bool known = m_trainDirection && m_trainIsStopped;
  const bool stopped = m_trainIsStopped && m_trainIsStopped->toBool();
  // directionOf yields 0 to 255, so -1 cannot be confused with a direction the train has reported.
  const int direction = m_trainDirection ? directionOf(*m_trainDirection) : -1;

  // The direction can be changed by button only at a standstill. While the train runs forward, the
  // forward button stays enabled and the reverse button is disabled.
  m_forwardButton->setEnabled(acquired && known && (stopped || direction == static_cast<int>(Direction::Forward)));
  m_reverseButton->setEnabled(acquired && known && (stopped || direction == static_cast<int>(Direction::Reverse)));
  // A stopped train needs no stop button, except during an emergency stop, when speed 0 can still
  // be sent.
  m_stopButton->setEnabled(acquired && m_trainSpeed && m_trainIsStopped && (!stopped || eStop));
  m_speedSlider->setEnabled(acquired && m_trainSpeed && m_trainThrottleSpeed);
  // Independent of being acquired, as emergencyStop has a way without the throttle; it is disabled
  // only while the stop is already active.
  m_eStopButton->setEnabled(!eStop);

  m_forwardButton->setColor(direction == static_cast<int>(Direction::Forward) ? ThrottleStyle::buttonActiveColor : ThrottleStyle::buttonColor);
  m_reverseButton->setColor(direction == static_cast<int>(Direction::Reverse) ? ThrottleStyle::buttonActiveColor : ThrottleStyle::buttonColor);

  if(acquired)
  {
    m_throttleStatus->setText(Locale::tr(QStringLiteral("throttle.in_control")));
    m_throttleAction->setColor(ThrottleStyle::buttonActiveColor);
    m_throttleAction->setText(Locale::tr(QStringLiteral("throttle.release")));
  }
  else if(m_trainHasThrottle->toBool())
  {
    // The name is cut to a bounded line before it goes into the status text, since it comes from
    // the server.
    m_throttleStatus->setText(Locale::tr(QStringLiteral("throttle.controlled_by_x")).arg(BoundedText::line(m_trainThrottleName->toString())));
    m_throttleAction->setColor(ThrottleStyle::buttonColor);
    m_throttleAction->setText(Locale::tr(QStringLiteral("throttle.steal")));
  }
  else
  {
    m_throttleStatus->setText(Locale::tr(QStringLiteral("throttle.not_controlled")));
    m_throttleAction->setColor(ThrottleStyle::buttonColor);
    m_throttleAction->setText(Locale::tr(QStringLiteral("throttle.acquire")));
  }
}

// Gauge and slider must share one maximum, or the same speed would stand at different places.
// Without a speed property or a Max attribute it is 1.0.
void ThrottleWidget::updateSpeedMax()
{
  const double max = m_trainSpeed ? m_trainSpeed->getAttributeDouble(AttributeName::Max, 1.0) : 1.0;
  m_speedoMeter->setSpeedMax(max);
  m_speedSlider->setMaximum(static_cast<float>(max));
}

void ThrottleWidget::updateSpeedUnit()
{
  QString unit;
  // The switch compares raw integers, so a unit outside the enumeration falls to the default and
  // leaves the text empty.
  if(m_trainThrottleSpeed)
    switch(m_trainThrottleSpeed->unitValue())
    {
      case static_cast<qint64>(SpeedUnit::Mps):
        unit = QStringLiteral("m/s");
        break;
      case static_cast<qint64>(SpeedUnit::Kmph):
        unit = QStringLiteral("km/h");
        break;
      case static_cast<qint64>(SpeedUnit::Mph):
        unit = QStringLiteral("mph");
        break;
      default:
        break;
    }
  m_speedoMeter->setUnit(unit);
}

// Searches the vehicles in train order and returns the first match: if two vehicles both have a
// function 3, the one in the earlier vehicle is used. Functions not loaded yet are not found. The
// reference points into m_vehicleDecoders and must not be kept across a reload of the lists.
const ObjectPtr& ThrottleWidget::getFunction(int number) const
{
  for(const auto& vehicle : m_vehicleDecoders)
    for(const auto& function : vehicle.functions)
      if(function && function->getPropertyValueInt(QStringLiteral("number"), -1) == number)
        return function;
  return noFunction;
}

// Takes the first match in the same order. A function without the property counts as Generic, so
// asking for Generic would also find those.
const ObjectPtr& ThrottleWidget::getFunction(DecoderFunctionFunction kind) const
{
  for(const auto& vehicle : m_vehicleDecoders)
    for(const auto& function : vehicle.functions)
      if(function && function->getPropertyValueEnum<DecoderFunctionFunction>(QStringLiteral("function"), DecoderFunctionFunction::Generic) == kind)
        return function;
  return noFunction;
}

const ObjectPtr& ThrottleWidget::getFunction(const QKeyEvent& event) const
{
  const int key = event.key();
  if(key >= Qt::Key_0 && key <= Qt::Key_9)
  {
    const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    const bool alt = event.modifiers().testFlag(Qt::AltModifier);
    // Ctrl and Alt together would add up to 30 and more; that combination selects no function.
    if(ctrl && alt)
      return noFunction;
    // Key 3 alone gives function 3, with Ctrl 13 and with Alt 23, so the keys reach functions 0 to
    // 29.
    return getFunction(key - Qt::Key_0 + (ctrl ? 10 : 0) + (alt ? 20 : 0));
  }
  switch(key)
  {
    case Qt::Key_L:
      return getFunction(DecoderFunctionFunction::Light);
    case Qt::Key_S:
      return getFunction(DecoderFunctionFunction::Sound);
    case Qt::Key_M:
      return getFunction(DecoderFunctionFunction::Mute);
    default:
      return noFunction;
  }
}

void ThrottleWidget::wheelEvent(QWheelEvent* event)
{
  // Only the sign counts: a delta of 120 and one of 240 each send a single step.
  const int delta = event->angleDelta().y();
  const bool immediate = controlHeld(event->modifiers());
  if(delta > 0)
    faster(immediate);
  else if(delta < 0)
    slower(immediate);
  // a turn without a vertical part does nothing, and the area behind the
  // throttle must not scroll either
  event->accept();
}

// Acts on hold functions only, which are switched on here and off in keyReleaseEvent. A toggling
// function is found here as well but waits for the release; its key press still ends here and is
// not passed on.
void ThrottleWidget::keyPressEvent(QKeyEvent* event)
{
  const ObjectPtr& function = getFunction(*event);
  if(!function)
  {
    // Drive keys such as Space and the arrows take this path too, as they are handled on release.
    QWidget::keyPressEvent(event);
    return;
  }
  if(isHold(*function))
    function->setPropertyValue(QStringLiteral("value"), true);
}

// Functions are tried before the drive keys, so a key that selects a function never reaches the
// switch below.
void ThrottleWidget::keyReleaseEvent(QKeyEvent* event)
{
  if(const ObjectPtr& function = getFunction(*event))
  {
    // Ends what keyPressEvent began; other functions get the opposite of their mirrored value,
    // where a missing value reads as true and gives false.
    if(isHold(*function))
      function->setPropertyValue(QStringLiteral("value"), false);
    else
      function->setPropertyValue(QStringLiteral("value"), !function->getPropertyValueBool(QStringLiteral("value"), true));
    return;
  }

  switch(event->key())
  {
    case Qt::Key_Space:
      emergencyStop();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // a train without a direction has none to turn
      if(m_trainDirection)
        switch(directionOf(*m_trainDirection))
        {
          case static_cast<uint8_t>(Direction::Forward):
            setDirection(Direction::Reverse);
            break;
          case static_cast<uint8_t>(Direction::Reverse):
            setDirection(Direction::Forward);
            break;
          default:
            setDirection(Direction::Unknown);
            break;
        }
      break;
    case Qt::Key_Left:
      setDirection(Direction::Reverse);
      break;
    case Qt::Key_Right:
      setDirection(Direction::Forward);
      break;
    case Qt::Key_Up:
      faster(controlHeld(event->modifiers()));
      break;
    case Qt::Key_Down:
      slower(controlHeld(event->modifiers()));
      break;
    default:
      QWidget::keyReleaseEvent(event);
      break;
  }
}

void ThrottleWidget::paintEvent(QPaintEvent* /*event*/)
{
  QPainter painter(this);
  painter.fillRect(rect(), ThrottleStyle::backgroundColor);
}

void ThrottleWidget::throttleCreated(const ObjectPtr& object)
{
  // Keeps the object alive as long as the method and property pointers taken from it below are in
  // use. A lookup may give null, so the commands test their pointer before each call.
  m_throttle = object;
  m_throttleTrain = m_throttle->getObjectProperty(QStringLiteral("train"));
  m_throttleAcquire = m_throttle->getMethod(QStringLiteral("acquire"));
  m_throttleRelease = m_throttle->getMethod(QStringLiteral("release"));
  m_throttleSetSpeed = m_throttle->getMethod(QStringLiteral("set_speed"));
  m_throttleFaster = m_throttle->getMethod(QStringLiteral("faster"));
  m_throttleSlower = m_throttle->getMethod(QStringLiteral("slower"));
  m_throttleEmergencyStop = m_throttle->getMethod(QStringLiteral("emergency_stop"));
  m_throttleSetDirection = m_throttle->getMethod(QStringLiteral("set_direction"));
  // Acquiring, releasing or losing the train shows up as a change of this property; nothing else
  // here reports the result of acquireOrRelease.
  if(m_throttleTrain)
    connect(m_throttleTrain, &BaseProperty::valueChanged, this, &ThrottleWidget::updateThrottleControls);
  // the state shown since construction (not acquired) holds until "train" changes
  m_throttleAction->setEnabled(true);
}

void ThrottleWidget::acquireOrRelease()
{
  if(!m_throttleTrain || !m_throttleAcquire || !m_throttleRelease)
    return;
  if(throttleAcquired())
  {
    // Shift lets the train run on
    const bool stop = !QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    callMethod(*m_throttleRelease, nullptr, stop);
  }
  else
  {
    // Uses the same property as the button's text, so the call steals exactly when the train
    // already has a throttle.
    const bool steal = m_trainHasThrottle && m_trainHasThrottle->toBool();
    callMethodR<bool>(*m_throttleAcquire, ignoreReply, m_train, steal);
  }
}

// Shows the requested speed as the gauge's target tick and as the slider position; the actual
// speed reaches the gauge separately from m_trainSpeed.
void ThrottleWidget::throttleSpeedChanged(double value)
{
  m_speedoMeter->setSpeedTarget(value);
  // Has to enclose setValue, because the slider's valueChanged handler reads the flag to tell this
  // update from one by the user.
  m_updatingSlider = true;
  m_speedSlider->setValue(static_cast<float>(value));
  m_updatingSlider = false;
}

// Starts the request chain from a clean state. Each step runs in the reply to the one before, and
// an error or an empty result ends the chain quietly, leaving the window without function buttons.
void ThrottleWidget::fetchTrainVehicles()
{
  m_trainVehicles.reset();
  m_vehicles.clear();
  m_vehicleDecoders.clear();
  auto* vehicles = m_train->getObjectProperty(QStringLiteral("vehicles"));
  if(!vehicles)
    return;
  m_trainVehiclesRequest = PendingRequest(m_train->connection(), vehicles->getObject(
    [this](const ObjectPtr& list, std::optional<const Error> /*error*/)
    {
      if(!list)
        return;
      m_trainVehicles = list;
      const int length = list->getPropertyValueInt(QStringLiteral("length"), 0);
      // Also protects the unsigned conversion below: a length of 0 would turn -1 into a huge last
      // index.
      if(length < 1)
        return;
      const auto& connection = m_train->connection();
      // The member takes over the next request of the chain, so the destructor has just one to
      // cancel. The range includes its end: a length of 3 asks for items 0 to 2.
      m_trainVehiclesRequest = PendingRequest(connection, connection->getObjects(*list, 0, static_cast<unsigned int>(length - 1),
        [this](const std::vector<ObjectPtr>& vehicles, std::optional<const Error> error)
        {
          if(error)
            return;
          m_vehicles = vehicles;
          fetchTrainVehicleDecoders();
        }));
    }));
}

void ThrottleWidget::fetchTrainVehicleDecoders()
{
  // One entry per vehicle, even for those without a decoder, so that an index means the same
  // vehicle in m_vehicles, m_vehicleDecoders and the request containers. The entries exist before
  // a reply can write to them.
  m_vehicleDecoders.assign(m_vehicles.size(), VehicleDecoder{});
  for(size_t i = 0; i < m_vehicles.size(); ++i)
  {
    auto* decoder = m_vehicles[i] ? m_vehicles[i]->getObjectProperty(QStringLiteral("decoder")) : nullptr;
    if(!decoder || decoder->objectId().isEmpty())
      continue;
    // Each vehicle has a request of its own, so the replies may come in any order; the index
    // captured by value tells which entry they belong to.
    m_requests[i] = PendingRequest(m_train->connection(), decoder->getObject(
      [this, i](const ObjectPtr& object, std::optional<const Error> /*error*/)
      {
        if(!object)
          return;
        m_vehicleDecoders[i].decoder = object;
        fetchTrainVehicleDecoderFunctions(i);
      }));
  }
}

void ThrottleWidget::fetchTrainVehicleDecoderFunctions(size_t index)
{
  if(index >= m_vehicleDecoders.size() || !m_vehicleDecoders[index].decoder)
    return;
  auto* functions = m_vehicleDecoders[index].decoder->getObjectProperty(QStringLiteral("functions"));
  if(!functions)
    return;
  // Takes the place of the decoder request, which has been answered by now; a vehicle needs only
  // one of the two at a time.
  m_requests[index] = PendingRequest(m_train->connection(), functions->getObject(
    [this, index](const ObjectPtr& list, std::optional<const Error> /*error*/)
    {
      auto* items = list ? list->getObjectVectorProperty(QStringLiteral("items")) : nullptr;
      if(!items || items->size() < 1)
        return;
      m_functionRequests[index].start(list, *items,
        [this, index](const std::vector<ObjectPtr>& functions, std::optional<const Error> error)
        {
          if(error)
            return;
          // Stored before the widgets are built, as createDecoderFunctionWidgets reads the
          // functions from here and uses non-empty lists to find a grid's position.
          m_vehicleDecoders[index].functions = functions;
          createDecoderFunctionWidgets(index);
        });
    }));
}

// Builds the block of one vehicle: the name in row 0, function buttons from row 1 on in columns 0
// to 4, and a closing line if functions were left out.
void ThrottleWidget::createDecoderFunctionWidgets(size_t index)
{
  auto* grid = new QGridLayout();

  if(auto* name = m_vehicles[index] ? m_vehicles[index]->getProperty(QStringLiteral("name")) : nullptr)
  {
    QLabel* label = newLabel(this);
    label->setText(BoundedText::line(name->toString()));
    // The label is the context object of the connection, so the lambda that captures it is
    // disconnected when the label is deleted.
    connect(name, &AbstractProperty::valueChangedString, label, [label](const QString& value) { label->setText(BoundedText::line(value)); });
    grid->addWidget(label, 0, 0, 1, 6);
  }

  // a server may list any number of functions: buttons for the numbers a
  // decoder can have, in list order, and a line counting the rest
  const auto& functions = m_vehicleDecoders[index].functions;
  int buttons = 0;
  for(size_t k = 0; k < functions.size() && buttons < maxFunctionButtons; ++k)
  {
    if(!functions[k])
      continue;
    const int number = functions[k]->getPropertyValueInt(QStringLiteral("number"), -1);
    if(number < 0 || number > maxFunctionNumber)
      continue;
    // Five buttons to a row: the eighth one, with buttons = 7, goes to row 2, column 2. Skipped
    // functions do not advance the counter and so leave no gaps.
    grid->addWidget(new ThrottleFunctionButton(functions[k], this), buttons / 5 + 1, buttons % 5);
    ++buttons;
  }
  grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Maximum, QSizePolicy::Minimum), 1, 5);
  // Counts everything without a button, including empty entries and numbers out of range, not just
  // those beyond the maximum: 30 entries with 28 buttons give 2.
  if(const auto rest = static_cast<qint64>(functions.size()) - buttons; rest > 0)
  {
    QLabel* more = newLabel(this);
    more->setObjectName(QStringLiteral("more_functions"));
    more->setText(Locale::tr(QStringLiteral("throttle.x_more_functions")).arg(rest));
    // Rounds up to the row after the last button: 5 buttons give row 2, 7 buttons give row 3.
    grid->addWidget(more, (buttons + 4) / 5 + 1, 0, 1, 6);
  }

  // Counts the earlier vehicles that already have functions, which keeps the blocks in train order
  // whatever the order of replies. If vehicle 2 answers first it gets position 0; when vehicle 0
  // follows, it is inserted at 0 and pushes the other down.
  int position = 0;
  for(size_t j = 0; j < index; ++j)
    if(!m_vehicleDecoders[j].functions.empty())
      ++position;
  m_functionsLayout->insertLayout(position, grid, 0);
}
